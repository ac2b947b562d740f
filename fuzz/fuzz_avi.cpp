// Arbitrary bytes as an AVI file, opened by the video core's reader, which then decodes its
// first frames on one thread, as a reader of those side by side does: FFmpeg's own choice would
// start a thread a core, and copy the decoder's state into each, for every input. An open either
// gives a usable video stream or says why not, and a frame either arrives, written within the
// frame's memory, or leaves that memory as it was.
#include "AviVideo.h"
#include "FrameSideLimit.h"
#include "MemoryFile.h"
#include "Require.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int kFramesRead = 4;
constexpr std::uint8_t kUntouched = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile file;
    file.Fill({data, size});

    const auto opened = OpenAviVideo(file.Path());
    if (!opened) {
        Require(opened.error().kind != VideoFault::Kind::None, "a failed open says why");
        return 0;
    }
    Require(*opened != nullptr, "an open gives its video");
    const AviVideo& video = **opened;
    Require(video.width > 0 && video.width <= avifile::kMaxFrameSide && video.height > 0 &&
                video.height <= avifile::kMaxFrameSide,
            "an open video has a frame size within the limits");
    Require(AVIStreamSetDecoderThreads(video.stream.get(), 1), "an open stream takes its decoder's threads");

    FrameBuffer frame(video.width, video.height);
    for (int index = 0; index < kFramesRead; ++index) {
        std::fill_n(frame.Pixels(), frame.Size(), kUntouched);
        const Expected<void> read = ReadAviFrame(video, index, frame);
        if (read) continue;
        if (read.error().kind == VideoFault::Kind::NoDecoder) return 0;  // such a stream has nothing more to decode
        Require(read.error().kind == VideoFault::Kind::FrameUnreadable,
                "a frame read fails as unreadable or for want of a decoder");
        Require(
            std::all_of(frame.Pixels(), frame.Pixels() + frame.Size(), [](std::uint8_t b) { return b == kUntouched; }),
            "a frame that cannot be read leaves the frame's memory as it was");
    }
    return 0;
}

// Arbitrary bytes as an AVI file, opened by the program's reader, which then decodes its first
// frames. An open either gives a usable video stream or leaves the reader holding nothing, and
// a frame either arrives whole, at the size the open accepted, or leaves the target as it was.
#include "Graphics.h"
#include "MemoryFile.h"
#include "Playvideo.h"
#include "Require.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kFramesRead = 4;

// Without a decoder GetFrame would open its modal box, which nobody is here to close; such a
// stream has nothing more to decode anyway.
bool HasDecoder(TMyAVI& reader)
{
    const PGETFRAME frames = AVIStreamGetFrameOpen(reader.VideoStream.get(), reader.FrameFormat.get());
    if (!frames) return false;
    AVIStreamGetFrameClose(frames);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile file;
    file.Fill({data, size});

    TMyAVI reader;
    if (!reader.OpenAVIFile(file.Path())) {
        Require(!reader.AviFile && !reader.VideoStream && reader.FrameCount == 0, "a failed open holds no file");
        return 0;
    }
    Require(reader.VideoWidth > 0 && reader.VideoWidth <= 16384 && reader.VideoHeight > 0 &&
                reader.VideoHeight <= 16384,
            "an open video has a frame size within the limits");
    if (!HasDecoder(reader)) return 0;

    TBitmap target;
    for (int index = 0; index < kFramesRead; ++index) {
        reader.GetFrame(&target, index);
        if (target.Empty()) continue;
        Require(target.Width() == reader.VideoWidth && target.Height() == reader.VideoHeight,
                "a frame has the size the open accepted");
        Require(target.PixelFormat() == TPixelFormat::pf24bit, "a frame has 24 bits a pixel");
    }
    return 0;
}

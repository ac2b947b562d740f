// Arbitrary bytes as a video of any container but AVI, opened as the converter opens one and
// its first frames decoded as on one CPU: all in turn on this thread, so that a finding repeats.
// An open either gives a video or says why not, and the frames' times never go back; every
// frame handed over has the size the open gave; a frame that cannot be converted leaves the
// frame's memory as it was; and the decoder gives no more frames than the count foresaw.
#include "FrameBuffer.h"
#include "FrameSideLimit.h"
#include "MediaFile.h"
#include "MemoryFile.h"
#include "Require.h"
#include "VfwHandles.h"
#include "VideoSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// The first frames, as many as the count allows: pictures within the fuzz build's limit on their
// sides take milliseconds each.
constexpr int kFramesRead = 8;
constexpr std::uint8_t kUntouched = 0xA5;

// What the converter's path met.
struct Handed {
    bool opened = false;
    int count = 0;
    int framesRead = 0;
    bool unreadable = false;
};

// The converter's path.
Handed HandedOver(const std::string& path)
{
    // Asked as the converter asks between packets and frames, never to stop.
    const StopAsked carryOn = [] { return false; };
    VideoFault fault;
    const std::unique_ptr<VideoSource> source = VideoSource::Open(path, 1, ChoiceToCome{}, fault, carryOn);
    Handed handed;
    if (!source) {
        Require(static_cast<bool>(fault), "a failed open says why");
        return handed;
    }
    Require(!fault, "an open video has no fault");
    handed.opened = true;
    const int width = source->Width(), height = source->Height();
    Require(width > 0 && width <= avifile::kMaxFrameSide && height > 0 && height <= avifile::kMaxFrameSide,
            "an open video has a frame size within the limits");
    const FrameTimeline& timeline = source->Timeline();
    Require(std::is_sorted(timeline.times.begin(), timeline.times.end()), "the frames' times never go back");

    handed.count = timeline.count;
    handed.framesRead = std::min(timeline.count, kFramesRead);
    const ChosenFrames frames{0, handed.framesRead - 1, 1};
    if (handed.framesRead == 0 || !source->PrepareReaders(frames, handed.framesRead, fault)) return handed;
    const bool finished = source->Decode(
        frames, handed.framesRead,
        [&](int, std::shared_ptr<const FrameBuffer> frame) {
            if (!frame) {
                handed.unreadable = true;
                return true;
            }
            Require(frame->Width() == width && frame->Height() == height, "every frame has the size the open gave");
            return true;
        },
        carryOn, PipelineThreads::Caller);
    Require(finished, "a run neither stopped nor refused hands over every frame up to the video's end");
    return handed;
}

// Beneath the pipeline, which hands over null for a frame it could not read and drops the buffer
// it gave the reader, and stops at the count: the same frames decoded again at the video-file
// layer, one thread as before, into memory marked beforehand; where the count is within the
// frames read, one position further, where the decoder must have ended.
void CheckBeneathThePipeline(const std::string& path, const Handed& handed)
{
    const bool wholeVideo = handed.opened && handed.count < kFramesRead;
    if (!handed.unreadable && !wholeVideo) return;
    auto found = avifile::FindVideoFile(path);
    Require(found.has_value(), "a video that opened once is found again");
    auto opened = avifile::MediaVideo::Open(std::move(*found), 1);
    Require(opened.has_value(), "a video that opened once opens again");
    const std::unique_ptr<avifile::MediaVideo>& video = *opened;
    FrameBuffer frame(video->Width(), video->Height());
    const int positions = wholeVideo ? handed.count + 1 : handed.framesRead;
    for (int position = 0; position < positions; ++position) {
        const avifile::DecodedFramePtr decoded(video->Decode(position));
        Require(position < handed.count || (!decoded && video->Ended()),
                "the decoder gives no more frames than the count foresaw");
        if (!decoded) {
            if (video->Ended()) return;
            continue;  // nothing to convert, so no memory given
        }
        std::fill_n(frame.Pixels(), frame.Size(), kUntouched);
        if (!AVIDecodedFrameConvertInto(decoded.get(), frame.Pixels()))
            Require(std::all_of(frame.Pixels(), frame.Pixels() + frame.Size(),
                                [](std::uint8_t b) { return b == kUntouched; }),
                    "a frame that cannot be converted leaves the frame's memory as it was");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile file;
    file.Fill({data, size});

    // What FFmpeg reads as AVI goes the window's reader's way, which fuzz_avi feeds with a check
    // of every frame; kept out of this corpus, so that its mutations stay on other containers.
    const auto found = avifile::FindVideoFile(file.Path());
    if (!found) return 0;
    if (avifile::ReadAsAvi(**found)) return -1;

    // One after the other, so that only one video's frames are in memory at a time.
    CheckBeneathThePipeline(file.Path(), HandedOver(file.Path()));
    return 0;
}

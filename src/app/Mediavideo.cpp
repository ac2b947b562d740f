// Unit Mediavideo: videos of other containers, frame after frame, for the window.
#include "Mediavideo.h"

#include "FrameBitmap.h"
#include "UsableCpus.h"

Expected<std::unique_ptr<TMediaVideo>> TMediaVideo::Open(const std::string& fileName)
{
    // The decoder may keep every CPU busy: a phone's 4K frames at their rate need them.
    VideoFault fault;
    std::unique_ptr<VideoSource> source = VideoSource::Open(fileName, UsableCpus(), ChoiceToCome{}, fault);
    if (!source) return fault;
    const int count = source->Timeline().count;
    if (!source->PrepareReaders(ChosenFrames{0, count - 1}, count, fault)) return fault;
    return std::unique_ptr<TMediaVideo>(new TMediaVideo(std::move(source)));
}

TMediaVideo::TMediaVideo(std::unique_ptr<VideoSource> source) : source_(std::move(source))
{
    staging_.SetPixelFormat(TPixelFormat::pf24bit);
    staging_.SetWidth(source_->Width());
    staging_.SetHeight(source_->Height());
}

void TMediaVideo::ReadFrames(int frames, TBitmap* target, const FrameStep& step)
{
    const ChosenFrames all{0, FrameCount() - 1};
    // On the calling thread, each frame decoded only once the step before is done: the steps
    // show the frames, so they run where the window does.
    source_->Decode(
        all, frames,
        [&](int index, std::shared_ptr<const FrameBuffer> frame) {
            if (frame) {
                CopyFrameInto(*frame, staging_);
                target->Assign(staging_);
            }
            return step(index, frame != nullptr);
        },
        [] { return false; }, PipelineThreads::Caller);
}

#include "FrameWriter.h"

#include <algorithm>
#include <new>

#include "FilesInTurn.h"
#include "FrameNames.h"

namespace {

// For each writer one frame being written and one ready, and one decoding: enough for both
// sides to keep pace.
std::size_t QueuedFrames(int writers) { return 2 * static_cast<std::size_t>(writers) + 1; }

// A writer that falls behind holds the others back: no more than two files a writer are taken
// and not yet in place, so that a stop leaves no more than that to finish, however one file's
// write is delayed.
constexpr int kUnplacedPerWriter = 2;

// The frame's pixels are converted here where they were left to be; a frame that cannot be
// converted fails its file as one that cannot be written does.
Expected<dib::FileBeside> WrittenFile(const FrameBuffer& frame, int number, const std::string& name)
{
    const Expected<const std::uint8_t*> pixels = frame.ConvertedPixels();
    if (!pixels) {
        VideoFault fault = pixels.error();
        fault.frame = number;
        return fault;
    }
    return dib::WriteBmpFileBeside(name, frame.Width(), frame.Height(), *pixels);
}

}  // namespace

FrameWriter::FrameWriter(std::string folder, int digits, FilesWritten written, StopAsked stopAsked,
                         PipelineThreads threads, int writers)
    : folder_(std::move(folder)),
      digits_(digits),
      written_(std::move(written)),
      stopAsked_(std::move(stopAsked)),
      threads_(threads),
      // Files left out before the first frame read count as done.
      inTurn_(std::make_unique<FilesInTurn>([this](int index) { written_(index + 1); })),
      queue_(QueuedFrames(std::max(writers, 1))),
      writerCount_(std::max(writers, 1))
{
    if (threads_ == PipelineThreads::Own)
        for (int i = 0; i < writerCount_; ++i) writers_.emplace_back([this] { WriteQueuedFrames(); });
}

FrameWriter::~FrameWriter() { Finish(); }

bool FrameWriter::Write(int index, int number, std::shared_ptr<const FrameBuffer> frame)
{
    NumberedFrame numbered{turns_++, index, number, std::move(frame)};
    if (threads_ == PipelineThreads::Caller) {
        if (stopAsked_()) {
            interrupted_ = true;
            return false;
        }
        return WriteNow(numbered);
    }
    return queue_.Push(std::move(numbered));
}

FrameWriter::Outcome FrameWriter::Finish()
{
    queue_.Finish();
    for (std::thread& writer : writers_) writer.join();
    writers_.clear();
    return {inTurn_->PlacedCount(), inTurn_->FirstFault(), interrupted_};
}

void FrameWriter::WriteQueuedFrames()
{
    while (const auto frame = Take())
        if (!WriteNow(*frame)) break;
    queue_.Abandon();
}

// Asked to stop, the writers take no more frames and finish those they hold, so every file they
// leave is complete. The frames are taken and the question asked as one step: a writer that
// took a frame before another must not be the one that stops, or a file would be missing
// among those written.
std::optional<FrameWriter::NumberedFrame> FrameWriter::Take()
{
    const std::lock_guard lock(taking_);
    inTurn_->AwaitPlaced(taken_ - kUnplacedPerWriter * writerCount_ + 1);
    std::optional<NumberedFrame> frame = queue_.Pop();
    ++taken_;
    if (frame && stopAsked_()) {
        interrupted_ = true;
        return std::nullopt;
    }
    return frame;
}

// Memory running out is all that a file's writing raises; on a writer's thread it would end the
// process without a word, so it fails the file as any other fault does.
bool FrameWriter::WriteNow(const NumberedFrame& frame)
{
    const std::string name = folder_ + FrameFileName(frame.index, digits_);
    FilesInTurn::File file{frame.turn, frame.index, name, FaultOf(VideoFault::Kind::NotEnoughMemory)};
    try {
        file.written = WrittenFile(*frame.frame, frame.number, name);
    } catch (const std::bad_alloc&) { }
    return inTurn_->Done(std::move(file));
}

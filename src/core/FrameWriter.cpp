#include "FrameWriter.h"

#include <exception>

#include "BmpFile.h"
#include "EscapedName.h"
#include "FrameNames.h"

namespace {

// One frame decoding, one being written and one ready: enough for the two to keep pace.
constexpr std::size_t kQueuedFrames = 3;

}  // namespace

FrameWriter::FrameWriter(std::string folder, int digits, FilesWritten written, StopAsked stopAsked,
                         PipelineThreads threads)
    : folder_(std::move(folder)),
      digits_(digits),
      written_(std::move(written)),
      stopAsked_(std::move(stopAsked)),
      threads_(threads),
      queue_(kQueuedFrames)
{
    if (threads_ == PipelineThreads::Own) thread_ = std::thread([this] { WriteQueuedFrames(); });
}

FrameWriter::~FrameWriter() { Finish(); }

bool FrameWriter::Write(int index, std::shared_ptr<const FrameBuffer> frame)
{
    if (threads_ == PipelineThreads::Caller) return WriteNow({index, std::move(frame)});
    return queue_.Push({index, std::move(frame)});
}

FrameWriter::Outcome FrameWriter::Finish()
{
    queue_.Finish();
    if (thread_.joinable()) thread_.join();
    return outcome_;
}

void FrameWriter::WriteQueuedFrames()
{
    while (const auto frame = queue_.Pop())
        if (!WriteNow(*frame)) break;
    queue_.Abandon();
}

// Asked to stop, the writer stops before its next file, so every file it leaves is complete.
bool FrameWriter::WriteNow(const NumberedFrame& frame)
{
    if (stopAsked_()) {
        outcome_.interrupted = true;
        return false;
    }
    if (!Save(frame)) return false;
    ++outcome_.filesWritten;
    written_(frame.index + 1);  // files left out before the first frame read count as done
    return true;
}

bool FrameWriter::Save(const NumberedFrame& frame)
{
    const std::string file = folder_ + FrameFileName(frame.index, digits_);
    try {
        dib::WriteBmpFile(file, frame.frame->Width(), frame.frame->Height(), frame.frame->Pixels());
        return true;
    } catch (const dib::BmpFileError& error) {
        outcome_.error = "cannot write " + EscapedName(file) + ": " + error.code().message();
    } catch (const std::exception& error) {
        outcome_.error = error.what() + (": " + EscapedName(file));
    }
    return false;
}

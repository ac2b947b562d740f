#include "FrameWriter.h"

#include <exception>

#include "BmpFile.h"
#include "FrameNames.h"

namespace {

// One frame decoding, one being written and one ready: enough for the two to keep pace.
constexpr std::size_t kQueuedFrames = 3;

}  // namespace

FrameWriter::FrameWriter(std::string folder, int digits, FilesWritten written, StopAsked stopAsked)
    : folder_(std::move(folder)), digits_(digits), written_(std::move(written)), stopAsked_(std::move(stopAsked)),
      queue_(kQueuedFrames),
      thread_([this] { WriteQueuedFrames(); })
{
}

FrameWriter::~FrameWriter() { Finish(); }

bool FrameWriter::Write(int index, std::shared_ptr<const FrameBuffer> frame)
{
    return queue_.Push({index, std::move(frame)});
}

FrameWriter::Outcome FrameWriter::Finish()
{
    queue_.Finish();
    if (thread_.joinable()) thread_.join();
    return outcome_;
}

// Asked to stop, the writer stops before its next file, so every file it leaves is complete.
void FrameWriter::WriteQueuedFrames()
{
    while (const auto frame = queue_.Pop()) {
        if (stopAsked_()) {
            outcome_.interrupted = true;
            break;
        }
        if (!Save(*frame)) break;
        ++outcome_.filesWritten;
        written_(frame->index + 1);  // files left out before the first frame read count as done
    }
    queue_.Abandon();
}

bool FrameWriter::Save(const NumberedFrame& frame)
{
    const std::string file = folder_ + FrameFileName(frame.index, digits_);
    try {
        dib::WriteBmpFile(file, frame.frame->Width(), frame.frame->Height(), frame.frame->Pixels());
        return true;
    } catch (const dib::BmpFileError& error) {
        outcome_.error = "cannot write " + file + ": " + error.code().message();
    } catch (const std::exception& error) {
        outcome_.error = error.what() + (": " + file);
    }
    return false;
}

#include "FrameWriter.h"

#include <exception>

#include "Interrupt.h"
#include "Playvideo.h"
#include "ProgressBar.h"
#include "SysUtils.h"

namespace {

// One frame decoding, one being written and one ready: enough for the two to keep pace.
constexpr std::size_t kQueuedFrames = 3;

}  // namespace

FrameWriter::FrameWriter(std::string folder, int digits, ProgressBar& progress)
    : folder_(std::move(folder)), digits_(digits), progress_(progress), queue_(kQueuedFrames),
      thread_([this] { WriteQueuedFrames(); })
{
}

FrameWriter::~FrameWriter() { Finish(); }

bool FrameWriter::Write(int index, std::shared_ptr<const TBitmap> frame)
{
    return queue_.Push({index, std::move(frame)});
}

FrameWriter::Outcome FrameWriter::Finish()
{
    queue_.Finish();
    if (thread_.joinable()) thread_.join();
    return outcome_;
}

// An interrupt stops the writer before its next file, so every file it leaves is complete.
void FrameWriter::WriteQueuedFrames()
{
    while (const auto frame = queue_.Pop()) {
        if (Interrupted()) {
            outcome_.interrupted = true;
            break;
        }
        if (!Save(*frame)) break;
        ++outcome_.filesWritten;
        progress_.Update(frame->index + 1);  // files left out before the first frame read count as done
    }
    queue_.Abandon();
}

bool FrameWriter::Save(const NumberedFrame& frame)
{
    const std::string file = folder_ + FrameFileName(frame.index, digits_);
    try {
        frame.frame->SaveToFile(file);
        return true;
    } catch (const EStreamError& error) {
        // The window's texts leave the reason out; here it is what the user can act on.
        outcome_.error = "cannot write " + file + ": " + error.Cause().message();
    } catch (const std::exception& error) {
        outcome_.error = error.what() + (": " + file);
    }
    return false;
}

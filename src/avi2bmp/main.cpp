// avi2bmp: the frames of AVI videos as numbered BMP files, from a shell.
#include <csignal>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "Arguments.h"
#include "Conversion.h"
#include "Interrupt.h"
#include "FrameNames.h"
#include "ProgressBar.h"

namespace {

constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;  // here: frames chosen that a video does not have
constexpr int kSignalled = 128;  // plus the signal's number, as shells report it

std::string Counted(int count, const std::string& thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// Whatever the input, a run ends with a line that says what went wrong, never with a crash.
ConversionResult ConvertOrSayWhy(const std::string& video, const std::string& folder, const FrameChoice& choice,
                                 ProgressBar& progress)
{
    ConversionResult failed;
    failed.outcome = ConversionResult::Outcome::Failed;
    try {
        return ConvertVideo(video, folder, choice, progress);
    } catch (const std::bad_alloc&) {
        failed.error = "not enough memory";
    } catch (const std::exception& error) {
        failed.error = error.what();
    }
    progress.End();
    return failed;
}

// Results on standard output, failures on standard error.
void Report(const std::string& video, const ConversionResult& result)
{
    if (!result.otherFrameNames.empty()) std::cerr << "avi2bmp: " << video << ": " << result.otherFrameNames << "\n";
    switch (result.outcome) {
    case ConversionResult::Outcome::Converted:
        std::cout << video << ": " << Counted(result.filesWritten, "file") << " written to " << result.folder;
        if (!result.frames.empty()) std::cout << ": " << result.frames;
        if (!result.unreadable.empty()) std::cout << "; " << result.unreadable;
        std::cout << "\n";
        if (!result.unreadable.empty()) std::cerr << "avi2bmp: " << video << ": " << result.unreadable << "\n";
        if (result.framesLeftOut > 0)
            std::cout << video << ": " << Counted(result.framesLeftOut, "frame") << " left out: no more than "
                      << kMaxFrameFiles << " frame files are written; --all writes them all\n";
        break;
    case ConversionResult::Outcome::Failed:
    case ConversionResult::Outcome::NoSuchFrames:
        std::cerr << "avi2bmp: " << video << ": " << result.error << "\n";
        break;
    case ConversionResult::Outcome::Interrupted:
        std::cerr << "avi2bmp: " << video << ": interrupted after " << Counted(result.filesWritten, "file")
                  << " written to " << result.folder << "\n";
        break;
    }
    std::cout.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    Arguments arguments;
    if (const auto status = ParseArguments(argc, argv, arguments)) return *status;
    CatchInterrupts();
    // Past a file-size limit (ulimit -f) a write then fails and is said with its cause, and the file
    // in hand is removed, where the signal would end the run with a temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    ProgressBar progress(!arguments.quiet);
    int status = 0;
    for (const std::string& video : arguments.videos) {
        const ConversionResult result = ConvertOrSayWhy(video, arguments.output.value_or(""), arguments.frames, progress);
        Report(video, result);
        if (result.outcome == ConversionResult::Outcome::NoSuchFrames) status = kUsageError;
        if (result.outcome == ConversionResult::Outcome::Failed && status != kUsageError) status = kSomeFailed;
        if (Interrupted()) return kSignalled + InterruptSignal();
    }
    return status;
}

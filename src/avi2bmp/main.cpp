// avi2bmp: the frames of AVI videos as numbered BMP files, from a shell.
#include <algorithm>
#include <csignal>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Batch.h"
#include "Conversion.h"
#include "EscapedName.h"
#include "Interrupt.h"
#include "FrameNames.h"
#include "Listing.h"
#include "ProgressBar.h"
#include "UsableCpus.h"

namespace {

constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;  // here: frames chosen that a video does not have
constexpr int kSignalled = 128;  // plus the signal's number, as shells report it

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

// Several videos at once keep the CPUs busy through each one's start and end, and its pipeline's
// waits, when its own threads leave some idle: six videos (Motion JPEG 720p and H.264 1080p) on
// two CPUs took 9.8 s three at once, 10.5 s two at once, medians of 7 alternating runs (ffmpeg
// two at a time 12.8 s). No more than three, so that memory stays that of a few videos' frames.
// On one CPU there is nothing to fill.
int VideosAtOnce(int cpus, int videos)
{
    constexpr int kMostAtOnce = 3;
    return std::min(cpus >= 2 ? kMostAtOnce : 1, std::max(videos, 1));
}

// Each video of those at once gets its share of the CPUs, where its threads keep each other
// waiting least: the same six videos two at once on two CPUs took 10.1 s with one CPU each,
// 11.1 s with both each (medians of 7 alternating runs). A CPU left over is shared rather than
// left idle.
int CpusEach(int cpus, int atOnce) { return (cpus + atOnce - 1) / atOnce; }

std::string Counted(int count, const std::string& thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// Whatever the input, a run ends with a line that says what went wrong, never with a crash.
ConversionResult ConvertOrSayWhy(const std::string& video, const std::string& folder, const Arguments& arguments,
                                 CpuShare cpus, ProgressBar& progress)
{
    ConversionResult failed;
    failed.outcome = ConversionResult::Outcome::Failed;
    try {
        return ConvertVideo(video, folder, arguments.frames, arguments.table, cpus, progress);
    } catch (const std::bad_alloc&) {
        failed.error = "not enough memory";
    } catch (const std::exception& error) {
        failed.error = error.what();
    }
    return failed;
}

// Results on standard output, failures on standard error. Names are escaped: each line stays one
// line, and no name can forge another line or move the terminal's cursor.
void Report(const std::string& video, const ConversionResult& result)
{
    const std::string name = EscapedName(video);
    const std::string folder = EscapedName(result.folder);
    if (!result.otherFrameNames.empty()) std::cerr << "avi2bmp: " << name << ": " << result.otherFrameNames << "\n";
    if (!result.unturned.empty()) std::cerr << "avi2bmp: " << name << ": " << result.unturned << "\n";
    switch (result.outcome) {
    case ConversionResult::Outcome::Converted:
        std::cout << name << ": " << Counted(result.filesWritten, "file") << " written to " << folder;
        if (!result.frames.empty()) std::cout << ": " << result.frames;
        if (!result.unreadable.empty()) std::cout << "; " << result.unreadable;
        if (!result.cutOff.empty()) std::cout << "; " << result.cutOff;
        std::cout << "\n";
        if (!result.unreadable.empty()) std::cerr << "avi2bmp: " << name << ": " << result.unreadable << "\n";
        if (!result.cutOff.empty()) std::cerr << "avi2bmp: " << name << ": " << result.cutOff << "\n";
        if (result.framesLeftOut > 0)
            std::cout << name << ": " << Counted(result.framesLeftOut, "frame") << " left out: no more than "
                      << kMaxFrameFiles << " frame files are written; --all writes them all\n";
        break;
    case ConversionResult::Outcome::Failed:
    case ConversionResult::Outcome::NoSuchFrames:
        std::cerr << "avi2bmp: " << name << ": " << result.error << "\n";
        break;
    case ConversionResult::Outcome::Interrupted:
        std::cerr << "avi2bmp: " << name << ": interrupted after " << Counted(result.filesWritten, "file")
                  << " written to " << folder << "\n";
        break;
    }
    std::cout.flush();
}

// Every video, several at once where there are the CPUs for it; each one's lines as soon as it
// and those before it are done, in the order given. The status the run ends with.
int ConvertAll(const Arguments& arguments, ProgressBar& progress)
{
    const std::vector<std::string>& videos = arguments.videos;
    const std::string output = arguments.output.value_or("");
    const int cpus = UsableCpus();
    const int atOnce = VideosAtOnce(cpus, static_cast<int>(videos.size()));
    const CpuShare share{CpusEach(cpus, atOnce), cpus};
    std::vector<ConversionResult> results(videos.size());
    int status = 0;
    BatchJobs jobs;
    jobs.count = static_cast<int>(videos.size());
    jobs.atOnce = atOnce;
    jobs.placeOf = [&](int i) { return FolderFor(videos[Index(i)], output); };
    jobs.run = [&](int i) {
        results[Index(i)] = ConvertOrSayWhy(videos[Index(i)], output, arguments, share, progress);
    };
    jobs.ended = [&](int i) {
        const ConversionResult& result = results[Index(i)];
        progress.Aside([&] { Report(videos[Index(i)], result); });
        if (result.outcome == ConversionResult::Outcome::NoSuchFrames) status = kUsageError;
        if (result.outcome == ConversionResult::Outcome::Failed && status != kUsageError) status = kSomeFailed;
    };
    RunBatch(jobs, Interrupted);
    return status;
}

// Each video's frames listed in turn, as the conversion would write them; with several videos,
// each one's lines after a line naming it.
int ListAll(const Arguments& arguments)
{
    const std::vector<std::string>& videos = arguments.videos;
    std::cout << FrameTableHeader();
    int status = 0;
    for (const std::string& video : videos) {
        if (Interrupted()) break;
        const Listing listing = ListFrames(video, arguments.frames, UsableCpus());
        if (videos.size() > 1) std::cout << "# " << EscapedName(video) << "\n";
        std::cout << listing.rows << std::flush;
        if (!listing.error.empty()) std::cerr << "avi2bmp: " << EscapedName(video) << ": " << listing.error << "\n";
        if (listing.outcome == Listing::Outcome::NoSuchFrames) status = kUsageError;
        if (listing.outcome == Listing::Outcome::Failed && status != kUsageError) status = kSomeFailed;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    Arguments arguments;
    if (const auto status = ParseArguments(argc, argv, arguments)) return *status;
    CatchInterrupts();
    // Past a file-size limit (ulimit -f) a write then fails and is said with its cause, and the file
    // in hand is removed, where the signal would end the run without a word (and, where the file
    // system makes no unnamed files, with the file in hand left under its hidden name).
    std::signal(SIGXFSZ, SIG_IGN);
    int status = 0;
    if (arguments.list) {
        status = ListAll(arguments);
    } else {
        ProgressBar progress(!arguments.quiet);
        status = ConvertAll(arguments, progress);
    }
    if (Interrupted()) return kSignalled + InterruptSignal();
    return status;
}

// Runs stopped part-way: by a signal the command catches (Ctrl-C, SIGTERM), after which it
// finishes the files in hand, and by one no process can (SIGKILL, as the out-of-memory killer
// ends one; a power cut leaves the folder the same). Whatever the moment, on one CPU or on every
// one, into a new folder or one an earlier run filled, on a file system with unnamed files or
// without: every file under a frame's name is whole, the run's files are the first ones, and a
// run again completes the folder exactly and leaves nothing else in it.
#include <poll.h>
#include <sys/inotify.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>

#include "Avi2bmpFixture.h"
#include "FileWatch.h"
#include "OneCpu.h"
#include "UniqueFd.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 160;
// Stops after 1, 2, 4, … files in place: a run's first file, its writers' first round, and the
// run in full flow, while more than half its frames are still to come.
constexpr int kLastMoment = 64;

// The video, and another of the same size whose every frame differs, which an earlier run left
// in the folder. Motion JPEG: every frame a key frame, so that on every CPU readers side by side
// keep the most writers busy.
const std::string& Videos()
{
    static const std::string folder = avitest::MadeVideosFolder(
        "stopped runs",
        {{"movie", "movie.avi", "-f lavfi -i testsrc2=size=160x120:rate=25 -frames:v 160 -c:v mjpeg"},
         {"earlier", "earlier.avi", "-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 160 -c:v mjpeg"}});
    return folder;
}

// Every entry of a folder, hidden ones too, with its bytes.
using Contents = std::map<std::string, Bytes>;

Contents ContentsOf(const fs::path& folder)
{
    Contents contents;
    for (const std::string& name : FilesIn(folder)) contents[name] = ReadFile(folder / name);
    return contents;
}

// What tells two folders apart, by name: for a failure's message, where the bytes would be
// too many to show.
std::string Differences(const Contents& found, const Contents& wanted)
{
    std::ostringstream said;
    for (const auto& [name, bytes] : found)
        if (!wanted.contains(name))
            said << " extra " << name;
        else if (wanted.at(name) != bytes)
            said << " different " << name;
    for (const auto& [name, bytes] : wanted)
        if (!found.contains(name)) said << " missing " << name;
    return said.str();
}

// The frame file a name hidden beside one is for ("." + its name + "." + …), if it is one.
std::optional<int> FrameBeside(const std::string& name)
{
    const std::string first = FrameFileName(0);
    if (name.size() <= first.size() + 1 || name[0] != '.' || name[first.size() + 1] != '.') return std::nullopt;
    for (int index = 0; index < kFrames; ++index)
        if (name.compare(1, first.size(), FrameFileName(index)) == 0) return index;
    return std::nullopt;
}

struct Stop {
    const char* name;
    int signal;
    bool caught;  // the command catches it, and finishes what it holds
};

enum class Cpus { One, Every };
enum class Folder { New, OfAnEarlierRun };
enum class Files { Unnamed, NamedOnly };

using StopCase = std::tuple<Stop, Cpus, Folder, Files>;

void PrintTo(const Stop& stop, std::ostream* out) { *out << stop.name; }
void PrintTo(Cpus cpus, std::ostream* out) { *out << (cpus == Cpus::One ? "one CPU" : "every CPU"); }
void PrintTo(Folder folder, std::ostream* out) { *out << (folder == Folder::New ? "new folder" : "earlier run's"); }
void PrintTo(Files files, std::ostream* out) { *out << (files == Files::Unnamed ? "unnamed files" : "named only"); }

std::string CaseName(const StopCase& stopCase)
{
    return std::string(std::get<0>(stopCase).name) + (std::get<1>(stopCase) == Cpus::One ? "OnOneCpu" : "OnEveryCpu") +
           (std::get<2>(stopCase) == Folder::New ? "IntoANewFolder" : "IntoAnEarlierRunsFolder") +
           (std::get<3>(stopCase) == Files::Unnamed ? "" : "WithoutUnnamedFiles");
}

class StoppedRun : public Avi2bmpTest, public ::testing::WithParamInterface<StopCase> {
protected:
    static const Stop& TheStop() { return std::get<0>(GetParam()); }
    static bool OnOneCpu() { return std::get<1>(GetParam()) == Cpus::One; }
    static bool IntoAnEarlierRun() { return std::get<2>(GetParam()) == Folder::OfAnEarlierRun; }
    static bool Unnamed() { return std::get<3>(GetParam()) == Files::Unnamed; }

    static std::vector<std::string> Arguments(const std::string& video, const fs::path& folder)
    {
        return {"--quiet", "--output", folder.string(), Videos() + "/" + video};
    }

    // The process is started held to one CPU where the case says so, and keeps that CPU; the
    // test's own thread, which watches it, gets every CPU back.
    std::unique_ptr<Avi2bmpRun> Start(const std::string& video, const fs::path& folder) const
    {
        CommandLimits limits;
        limits.noUnnamedFiles = !Unnamed();
        const std::optional<OneCpu> held = OnOneCpu() ? std::make_optional<OneCpu>() : std::nullopt;
        return std::make_unique<Avi2bmpRun>(Arguments(video, folder), home_.string(), Avi2bmpRun::StandardError::File,
                                            limits);
    }

    // An uninterrupted run's files.
    Contents Uninterrupted(const std::string& video, const fs::path& folder) const
    {
        const CommandResult run = RunAvi2bmp(Arguments(video, folder), home_.string());
        EXPECT_EQ(run.status, 0) << run.err;
        return ContentsOf(folder);
    }

    // The files under frames' names: the first ones the run's, each whole, and the others the
    // earlier run's (in a new folder, none). How many are the run's.
    static int ExpectWholeFrameFiles(const fs::path& folder, const Contents& run, const Contents& earlier)
    {
        int placed = 0;
        while (placed < kFrames && ReadFile(folder / FrameFileName(placed)) == run.at(FrameFileName(placed))) ++placed;
        for (int index = placed; index < kFrames; ++index) {
            const std::string name = FrameFileName(index);
            if (earlier.empty())
                EXPECT_FALSE(fs::exists(folder / name)) << name << " is there, not whole, after " << placed;
            else
                EXPECT_EQ(ReadFile(folder / name), earlier.at(name)) << name << " is neither run's, after " << placed;
        }
        return placed;
    }

    // What else the stop left. A caught signal leaves nothing, nor does a kill into a new folder
    // where the file system makes unnamed files. A killed run that replaces files puts them in
    // place one at a time, each linked under a hidden name and renamed over the earlier one: at
    // most that one is left, whole, for the next file. Without unnamed files a file is written
    // under a hidden name from the start: the files in hand are left, each beside a frame file
    // still to come.
    void ExpectLeftBeside(const fs::path& folder, int placed, const Contents& run) const
    {
        std::vector<std::string> others;
        for (const std::string& name : FilesIn(folder))
            if (!run.contains(name)) others.push_back(name);
        if (TheStop().caught || (Unnamed() && !IntoAnEarlierRun())) {
            EXPECT_EQ(others, std::vector<std::string>{});
        } else if (Unnamed()) {
            EXPECT_LE(others.size(), 1u);
            for (const std::string& name : others) {
                EXPECT_EQ(FrameBeside(name), placed) << name;
                EXPECT_EQ(ReadFile(folder / name), run.at(FrameFileName(placed))) << name;
            }
        } else {
            for (const std::string& name : others) EXPECT_GE(FrameBeside(name).value_or(-1), placed) << name;
        }
    }
};

TEST_P(StoppedRun, LeavesWholeFramesAndARunAgainCompletesTheFolder)
{
    struct sigaction before { };
    ASSERT_EQ(::sigaction(TheStop().signal, nullptr, &before), 0);
    if (before.sa_handler == SIG_IGN) GTEST_SKIP() << "the signal is ignored here, and so by the command too";
    const Contents run = Uninterrupted("movie.avi", folder_ / "uninterrupted");
    const Contents earlier = Uninterrupted("earlier.avi", folder_ / "earlier");
    ASSERT_EQ(run.size(), static_cast<std::size_t>(kFrames));
    ASSERT_EQ(earlier.size(), static_cast<std::size_t>(kFrames));

    for (int moment = 1; moment <= kLastMoment; moment *= 2) {
        SCOPED_TRACE("stopped after " + std::to_string(moment) + " files");
        const fs::path folder = folder_ / ("stopped-after-" + std::to_string(moment));
        // A loaded machine may let the run write every file and end before the signal lands:
        // that moment was missed, not stopped, and is tried again in a folder made afresh.
        constexpr int kTries = 5;
        CommandResult result;
        for (int attempt = 1; attempt <= kTries; ++attempt) {
            fs::remove_all(folder);
            fs::create_directory(folder);
            // The command never writes into a file it replaces, so the earlier files can be links.
            if (IntoAnEarlierRun())
                for (const auto& [name, bytes] : earlier)
                    fs::create_hard_link(folder_ / "earlier" / name, folder / name);
            const fs::path watched = folder / FrameFileName(moment - 1);
            const std::optional<ino_t> earlierFile = InodeOf(watched);

            const std::unique_ptr<Avi2bmpRun> stopped = Start("movie.avi", folder);
            ASSERT_TRUE(AwaitNewFile(watched, earlierFile));
            stopped->Signal(TheStop().signal);
            result = stopped->Wait();
            if (result.status != 0) break;
        }
        EXPECT_EQ(result.status, 128 + TheStop().signal)
            << "ended before the signal, " << kTries << " times: " << result.err;
        const int placed = ExpectWholeFrameFiles(folder, run, IntoAnEarlierRun() ? earlier : Contents{});
        EXPECT_GE(placed, moment);
        ExpectLeftBeside(folder, placed, run);
        // A stop caught once every file is in place finds nothing left to interrupt (a loaded
        // machine may let the run write on that far before the signal lands): the run says what
        // it wrote, as an uninterrupted one does, and still ends with the signal's status.
        if (TheStop().caught && placed < kFrames) {
            EXPECT_NE(result.err.find(": interrupted after " + std::to_string(placed) +
                                      (placed == 1 ? " file" : " files") + " written to "),
                      std::string::npos)
                << result.err;
        } else if (TheStop().caught) {
            EXPECT_NE(result.out.find(": " + std::to_string(kFrames) + " files written to "), std::string::npos)
                << result.out;
        }

        const CommandResult again = Start("movie.avi", folder)->Wait();
        EXPECT_EQ(again.status, 0) << again.err;
        const Contents completed = ContentsOf(folder);
        EXPECT_TRUE(completed == run) << Differences(completed, run);
        fs::remove_all(folder);
    }
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedRun,
                         ::testing::Combine(::testing::Values(Stop{"Killed", SIGKILL, false},
                                                              Stop{"CtrlC", SIGINT, true},
                                                              Stop{"Terminated", SIGTERM, true}),
                                            ::testing::Values(Cpus::One, Cpus::Every),
                                            ::testing::Values(Folder::New, Folder::OfAnEarlierRun),
                                            ::testing::Values(Files::Unnamed, Files::NamedOnly)),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return CaseName(info.param); });

// Two runs into one folder at once (two videos of the same name): the one that comes second
// takes none of the first one's files in hand for a stopped run's, though they lie under hidden
// names of the same kind, and a run that has the folder to itself removes what a stopped run
// left, and nothing else.
bool Digits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The names a file beside a frame file, or the list of frames, has: "." + its name + "." +
// process + "." + serial + ".tmp". Matched by hand: std::regex's groups set off g++ 12's
// uninitialised-use warnings in the sanitizers' build.
bool HiddenBeside(const std::string& name)
{
    const std::string end = ".tmp";
    if (!name.starts_with('.') || !name.ends_with(end)) return false;
    std::string rest = name.substr(1, name.size() - 1 - end.size());
    for (int number = 0; number < 2; ++number) {
        const std::size_t dot = rest.rfind('.');
        if (dot == std::string::npos || !Digits(rest.substr(dot + 1))) return false;
        rest.resize(dot);
    }
    return rest == "frames.tsv" || (rest.size() == 8 && rest.ends_with(".bmp") && Digits(rest.substr(0, 4)));
}

// The name of the next file made or moved into the watched folder that wanted takes, as the
// system tells of it; nullopt after a few seconds of nothing.
std::optional<std::string> NextMadeIn(int watch, const std::function<bool(const std::string&)>& wanted)
{
    alignas(inotify_event) char events[4096];
    for (;;) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0) return std::nullopt;
        const ssize_t got = ::read(watch, events, sizeof events);
        if (got <= 0) return std::nullopt;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            const std::string name = event->len > 0 ? event->name : "";
            if (wanted(name)) return name;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

TEST_F(Avi2bmpTest, ARunTakesOnlyWhatStoppedRunsLeftAndNothingOfAnotherRun)
{
    const fs::path folder = folder_ / "movie";
    const std::vector<std::string> arguments{"--quiet", "--output", folder.string()};
    const auto with = [&arguments](const std::string& video) {
        std::vector<std::string> all = arguments;
        all.push_back(Videos() + "/" + video);
        return all;
    };
    const auto hiddenFiles = [&] {
        std::vector<std::string> names;
        for (const std::string& name : FilesIn(folder))
            if (HiddenBeside(name) && fs::is_regular_file(fs::symlink_status(folder / name))) names.push_back(name);
        return names;
    };

    // Held still while it has files in hand, each under a hidden name. A small frame is in hand
    // for a moment only, the writers waiting for the decoder most of the time, and least of all
    // just as a file is put in place: on two CPUs, held as every eighth file appeared, one run in
    // seven met none. So it is held as soon as the system tells of one made, until one stays.
    fs::create_directories(folder);
    const UniqueFd watch(::inotify_init1(IN_CLOEXEC));
    ASSERT_TRUE(watch.valid() && ::inotify_add_watch(watch.get(), folder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0);
    CommandLimits namedOnly;
    namedOnly.noUnnamedFiles = true;
    Avi2bmpRun first(with("movie.avi"), home_.string(), Avi2bmpRun::StandardError::File, namedOnly);
    const std::string lastFile = FrameFileName(kFrames - 1);
    std::vector<std::string> inHand;
    while (inHand.empty()) {
        first.Signal(SIGCONT);
        const std::optional<std::string> made =
            NextMadeIn(watch.get(), [&](const std::string& name) { return HiddenBeside(name) || name == lastFile; });
        ASSERT_TRUE(made && *made != lastFile && first.Pause()) << "it ended before it could be held";
        inHand = hiddenFiles();
    }
    ASSERT_FALSE(inHand.empty());

    // Beside them, what a run killed part-way left, and what others made that only looks so.
    const std::vector<std::string> leftovers{".0150.bmp.4194304.0.tmp", ".frames.tsv.4194304.1.tmp"};
    for (const std::string& leftover : leftovers) WriteFile(folder / leftover, Bytes(5, 'k'));
    const std::vector<std::string> others{"notes.txt",     ".notes.txt.12.3.tmp", ".0150.bmp.12.x.tmp",
                                          ".0150.bmp.tmp", "0150.bmp.12.3.tmp",   ".0150.bmp.12.3.tmp.old"};
    for (const std::string& name : others) WriteFile(folder / name, Bytes(3, 'u'));
    fs::create_directory(folder / ".0151.bmp.12.3.tmp");
    fs::create_symlink("notes.txt", folder / ".0152.bmp.12.3.tmp");
    std::vector<std::string> kept = inHand;
    kept.insert(kept.end(), leftovers.begin(), leftovers.end());
    std::sort(kept.begin(), kept.end());

    const CommandResult second = RunAvi2bmp(with("earlier.avi"), home_.string());
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(hiddenFiles(), kept);
    first.Signal(SIGCONT);
    const CommandResult firstEnded = first.Wait();
    EXPECT_EQ(firstEnded.status, 0) << firstEnded.err;  // its files in hand were there to put in place
    EXPECT_EQ(hiddenFiles(), leftovers);

    const CommandResult alone = RunAvi2bmp(with("movie.avi"), home_.string());
    EXPECT_EQ(alone.status, 0) << alone.err;
    std::vector<std::string> left = Numbered(kFrames);
    left.insert(left.end(), others.begin(), others.end());
    left.push_back(".0151.bmp.12.3.tmp");
    left.push_back(".0152.bmp.12.3.tmp");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(FilesIn(folder), left);
    for (const std::string& name : others) EXPECT_EQ(ReadFile(folder / name), Bytes(3, 'u')) << name;
}

}  // namespace

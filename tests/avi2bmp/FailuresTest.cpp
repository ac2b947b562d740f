// What goes wrong, said and ended as it should: frames that cannot be read, files that are no
// video, frame files that cannot be written, a full disk, and an interrupt.
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <optional>

#include "Avi2bmpFixture.h"
#include "AviWriter.h"
#include "FileWatch.h"

namespace fs = std::filesystem;

namespace {

// Each frame that cannot be read is said, on standard output and once on standard error, and
// its file repeats the frame before; a video none of whose frames can be read is a failure.
TEST_F(Avi2bmpTest, FramesThatCouldNotBeReadAreSaid)
{
    const Bytes bad(10, 7);
    const auto frame = [](int n) { return avitest::PatternFrame(8, 4, n); };
    struct Case {
        std::string name;
        std::vector<Bytes> chunks;
        std::optional<std::uint32_t> claimed;  // frames the headers promise, when more than the file holds
        bool index;
        std::vector<std::string> files;
        std::vector<std::pair<std::string, std::string>> repeats;  // file, the file it repeats
        std::string said;
    };
    std::vector<Bytes> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(frame(i));
    const std::vector<Case> cases{
        {"cut.avi",
         twelve,
         20,
         false,
         Numbered(20),
         {{"0013.bmp", "0012.bmp"}, {"0020.bmp", "0012.bmp"}},
         "8 frames (13–20) could not be read; each file repeats the frame before"},
        {"middle.avi",
         {frame(0), frame(1), bad, frame(3), frame(4), frame(5)},
         std::nullopt,
         true,
         Numbered(6),
         {{"0003.bmp", "0002.bmp"}},
         "1 frame (3) could not be read; its file repeats the frame before"},
        {"scattered.avi",
         {bad, frame(1), bad, bad, frame(4), bad},
         std::nullopt,
         true,
         {"0002.bmp", "0003.bmp", "0004.bmp", "0005.bmp", "0006.bmp"},
         {{"0003.bmp", "0002.bmp"}, {"0004.bmp", "0002.bmp"}, {"0006.bmp", "0005.bmp"}},
         "4 frames (1, 3–4, 6) could not be read; the first has no file, no frame before could be read; each file "
         "of the other 3 repeats the frame before"},
    };
    for (const Case& c : cases) {
        avitest::AviSpec spec = avitest::UncompressedFile(8, 4, 0);
        spec.streams[0].chunks = c.chunks;
        spec.streams[0].length = c.claimed;
        spec.totalFrames = c.claimed;
        spec.index = c.index;
        WriteFile(c.name, avitest::WriteAvi(spec));
        const CommandResult run = Run({c.name});
        const fs::path folder = home_ / fs::path(c.name).stem();
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.out, c.name + ": " + std::to_string(c.files.size()) + " files written to " + Slashed(folder) +
                               "; " + c.said + "\n");
        EXPECT_EQ(run.err, "avi2bmp: " + c.name + ": " + c.said + "\n");
        EXPECT_EQ(FilesIn(folder), c.files) << c.name;
        for (const auto& [file, repeated] : c.repeats)
            EXPECT_EQ(ReadFile((folder / file).string()), ReadFile((folder / repeated).string()))
                << c.name << ": " << file;
        EXPECT_NE(ReadFile((folder / c.files.front()).string()), ReadFile((folder / c.files.back()).string()))
            << c.name;
    }

    avitest::AviSpec nothing = avitest::UncompressedFile(8, 4, 0);
    nothing.streams[0].chunks = {bad, bad, bad};
    WriteFile("nothing.avi", avitest::WriteAvi(nothing));
    MakeVideo("good.avi", 2);
    const CommandResult run = Run({"nothing.avi", "good.avi"});
    EXPECT_EQ(run.status, 1);
    // In FFmpeg's words: the raw video decoder refuses a chunk too short for a picture.
    EXPECT_EQ(run.err, "avi2bmp: nothing.avi: none of its 3 frames could be read: Invalid argument\n");
    EXPECT_EQ(run.out, Converted("good.avi", 2, home_ / "good"));
    EXPECT_FALSE(fs::exists(home_ / "nothing"));  // no folder left without a file in it
}

TEST_F(Avi2bmpTest, FailuresSayWhichFileAndWhyAndEndWithStatusOne)
{
    std::ofstream("notes.avi") << "not a video at all";
    WriteFile("audio.avi", avitest::WriteAvi({0, 0, std::nullopt, {avitest::PcmAudio(3)}}));
    avitest::AviSpec unknown = avitest::UncompressedFile(8, 4, 2);
    unknown.streams[0].handler = avitest::FourCC("ZZZZ");
    unknown.streams[0].format = avitest::BitmapFormat(8, 4, 24, avitest::FourCC("ZZZZ"));
    WriteFile("unknown.avi", avitest::WriteAvi(unknown));
    fs::create_directory("folder.avi");
    MakeVideo("good.avi", 2);

    struct Case {
        std::string video, cause;
    };
    for (const Case& c : std::vector<Case>{{"missing.avi", "cannot open: No such file or directory"},
                                           {"folder.avi", "cannot open: not a regular file"},
                                           {"notes.avi", "cannot open: Invalid data found when processing input"},
                                           {"audio.avi", "no video stream"},
                                           {"unknown.avi", "no decoder for its codec (ZZZZ)"}}) {
        const CommandResult run = Run({c.video, "good.avi"});
        EXPECT_EQ(run.status, 1) << c.video;
        EXPECT_EQ(run.err, "avi2bmp: " + c.video + ": " + c.cause + "\n");
        EXPECT_EQ(run.out, Converted("good.avi", 2, home_ / "good")) << c.video;
    }
    // Only the video that converted has a folder: a file that is no video leaves none.
    EXPECT_EQ(FilesIn(home_), std::vector<std::string>{"good"});
}

// The line names the file and gives the system's reason, whether the file could not be made or
// a write to it failed.
TEST_F(Avi2bmpTest, AFrameFileThatCannotBeWrittenStopsThatVideoWithTheReason)
{
    MakeVideo("movie.avi", 6, "-c:v mjpeg", "64x64");
    const fs::path movie = home_ / "movie";
    fs::create_directories(movie / "0003.bmp");
    CommandResult run = Run({"movie.avi"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "avi2bmp: movie.avi: cannot write " + (movie / "0003.bmp").string() + ": Is a directory\n");
    EXPECT_EQ(FilesIn(movie), Numbered(3));  // 0003.bmp is still the folder

    // A file size limit below one frame's file (ulimit -f) cuts the first write off part-way.
    fs::remove_all(movie);
    CommandLimits smallFiles;
    smallFiles.fileSize = 4096;
    run = Run({"movie.avi"}, smallFiles);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "avi2bmp: movie.avi: cannot write " + (movie / "0001.bmp").string() + ": File too large\n");
    EXPECT_TRUE(fs::is_empty(movie));  // not even a hidden part of a file
}

// The system lets root write into any folder.
TEST_F(Avi2bmpTest, AFolderThatMayNotBeWrittenIsSaid)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into a folder without write permission";
    MakeVideo("movie.avi", 2);
    const fs::path movie = home_ / "movie";
    fs::create_directory(movie);
    fs::permissions(movie, fs::perms::owner_read | fs::perms::owner_exec);
    const CommandResult run = Run({"movie.avi"});
    fs::permissions(movie, fs::perms::owner_all);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "avi2bmp: movie.avi: cannot write " + (movie / "0001.bmp").string() + ": Permission denied\n");
    EXPECT_TRUE(fs::is_empty(movie));
}

// A disk that fills up part-way through the frames, whether the files are written unnamed or
// under hidden names (as on NFS). The disk is the command's own and goes with it, so only what
// it says can be judged here; what it leaves is judged above.
struct FullDisk {
    std::string name;
    bool noUnnamedFiles;
};

void PrintTo(const FullDisk& disk, std::ostream* out) { *out << disk.name; }

class FullDisks : public Avi2bmpTest, public ::testing::WithParamInterface<FullDisk> { };

TEST_P(FullDisks, AreSaidWithTheFileTheyStoppedAt)
{
    MakeVideo("movie.avi", 30, "-c:v mjpeg", "320x240");
    const fs::path movie = home_ / "movie";
    fs::create_directory(movie);
    CommandLimits smallDisk;
    smallDisk.smallDisk = movie.string();
    smallDisk.smallDiskBytes = 2u << 20;
    smallDisk.noUnnamedFiles = GetParam().noUnnamedFiles;
    const CommandResult run = Run({"movie.avi"}, smallDisk);
    if (run.status == kLimitsRefused) GTEST_SKIP() << "no tmpfs of the command's own: mounting is not allowed here";
    EXPECT_EQ(run.status, 1);
    const std::string start = "avi2bmp: movie.avi: cannot write " + Slashed(movie);
    ASSERT_EQ(run.err.rfind(start, 0), 0u) << run.err;
    const std::string file = run.err.substr(start.size(), FrameFileName(0).size());
    EXPECT_EQ(run.err, start + file + ": No space left on device\n");
    EXPECT_GT(file, FrameFileName(0));  // 2 MB hold several of the files of 225 KB
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Files, FullDisks,
                         ::testing::Values(FullDisk{"Unnamed", false}, FullDisk{"UnderHiddenNames", true}),
                         [](const auto& info) { return info.param.name; });

// Each place of the write side that can fail, said with the system's words and the name it
// failed on, as given on the command line; the files that could be written are whole.
struct WriteFault {
    std::string name;
    std::function<void()> prepare;  // in the test's folder, the current directory
    std::vector<std::string> arguments;  // with the video, movie.avi (6 frames)
    std::string cause;  // what follows "avi2bmp: movie.avi: "
    std::function<void()> expectLeft;  // what the failed run must leave
};

void PrintTo(const WriteFault& fault, std::ostream* out) { *out << fault.name; }

class WriteFaults : public Avi2bmpTest, public ::testing::WithParamInterface<WriteFault> { };

TEST_P(WriteFaults, AreSaidWithTheSystemsReason)
{
    MakeVideo("movie.avi", 6);
    GetParam().prepare();
    const CommandResult run = Run(GetParam().arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "avi2bmp: movie.avi: " + GetParam().cause + "\n");
    EXPECT_EQ(run.out, "");
    GetParam().expectLeft();
}

INSTANTIATE_TEST_SUITE_P(Places, WriteFaults,
                         ::testing::Values(WriteFault{"AFolderUnderAFile",
                                                      [] { WriteFile("plain", Bytes(3, 'x')); },
                                                      {"--output", "plain/frames", "movie.avi"},
                                                      "cannot create folder plain/frames/: Not a directory",
                                                      [] { EXPECT_EQ(ReadFile("plain"), Bytes(3, 'x')); }},
                                           // The system lets root replace it, so its mode is what protects it.
                                           WriteFault{"AFrameFileThatMayNotBeReplaced",
                                                      [] {
                                                          fs::create_directory("out");
                                                          WriteFile("out/0002.bmp", Bytes(4, 'k'));
                                                          fs::permissions("out/0002.bmp", fs::perms::owner_read);
                                                      },
                                                      {"--output", "out", "movie.avi"},
                                                      "cannot write out/0002.bmp: Permission denied",
                                                      [] {
                                                          EXPECT_EQ(FilesIn("out"), Numbered(2));
                                                          EXPECT_EQ(ReadFile("out/0002.bmp"), Bytes(4, 'k'));
                                                      }},
                                           // The frames are all written before their list fails.
                                           WriteFault{"AFolderWhereTheListOfFramesGoes",
                                                      [] { fs::create_directories("out/frames.tsv"); },
                                                      {"--table", "--output", "out", "movie.avi"},
                                                      "cannot write out/frames.tsv: Is a directory",
                                                      [] {
                                                          std::vector<std::string> left = Numbered(6);
                                                          left.push_back("frames.tsv");
                                                          EXPECT_EQ(FilesIn("out"), left);
                                                          EXPECT_TRUE(fs::is_directory("out/frames.tsv"));
                                                      }}),
                         [](const auto& info) { return info.param.name; });

// Each signal that ends a run, on each way the frames are read: readers side by side, one
// reader whose decoder has threads, another container's reader. Whatever number of writers
// write the files side by side, those left are the first ones, complete.
struct Interrupt {
    std::string name;
    std::string codec;
    std::string video;
    int signal;
    int status;
};

void PrintTo(const Interrupt& interrupt, std::ostream* out) { *out << interrupt.name; }

class Interrupts : public Avi2bmpTest, public ::testing::WithParamInterface<Interrupt> { };

TEST_P(Interrupts, LeaveOnlyCompleteFrameFiles)
{
    const Interrupt& interrupt = GetParam();
    struct sigaction before { };
    ASSERT_EQ(::sigaction(interrupt.signal, nullptr, &before), 0);
    if (before.sa_handler == SIG_IGN) GTEST_SKIP() << "the signal is ignored here, and so by the command too";
    ASSERT_TRUE(avitest::RunFfmpeg(
        avitest::Options("-f lavfi -i testsrc2=size=320x240:rate=2000 -frames:v 400 " + interrupt.codec)
            .File(interrupt.video)));
    const std::size_t fileSize = 54 + 320 * 3 * 240;
    Avi2bmpRun run({interrupt.video, interrupt.video}, home_.string());
    EXPECT_TRUE(AwaitNewFile(home_ / "movie" / "0002.bmp"));
    run.Signal(interrupt.signal);
    const CommandResult result = run.Wait();

    EXPECT_EQ(result.status, interrupt.status);
    const std::vector<std::string> files = FilesIn(home_ / "movie");
    EXPECT_GE(files.size(), 2u);
    EXPECT_LT(files.size(), 400u);
    EXPECT_EQ(files, Numbered(static_cast<int>(files.size())));  // no hidden part of a file among them
    for (const std::string& name : files) EXPECT_EQ(fs::file_size(home_ / "movie" / name), fileSize) << name;
    EXPECT_EQ(result.err, "avi2bmp: " + interrupt.video + ": interrupted after " + std::to_string(files.size()) +
                              " files written to " + Slashed(home_ / "movie") + "\n");
    EXPECT_EQ(result.out, "");  // the second video was not started
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Interrupts,
    ::testing::Values(Interrupt{"CtrlCWithReadersSideBySide", "-c:v mjpeg", "movie.avi", SIGINT, 130},
                      Interrupt{"TerminationWithOneReader", "-c:v mpeg4", "movie.avi", SIGTERM, 143},
                      Interrupt{"ClosedTerminalInAnotherContainer", "-c:v mpeg4", "movie.mp4", SIGHUP, 129}),
    [](const auto& info) { return info.param.name; });

}  // namespace

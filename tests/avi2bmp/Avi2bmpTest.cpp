// The avi2bmp command from a shell's point of view: the files it writes, where, what it says
// and how it ends, compared with the window's menu command where the two must agree.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "AviWriter.h"
#include "CommandRun.h"
#include "MainWindowFixture.h"
#include "ModalBoxes.h"
#include "FrameNames.h"
#include "RemuxedVideos.h"
#include "VideoFixtures.h"

namespace fs = std::filesystem;
using avitest::Bytes;

namespace {

std::vector<std::string> Numbered(int count, int digits = 4)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(FrameFileName(i, digits));
    return names;
}

std::string Slashed(const fs::path& folder) { return folder.string() + "/"; }

class Avi2bmpTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        home_ = folder_ / "home";
        fs::create_directory(home_);
    }

    CommandResult Run(const std::vector<std::string>& arguments, const CommandLimits& limits = {}) const
    {
        return RunAvi2bmp(arguments, home_.string(), limits);
    }

    // A moving test picture, at a rate so high that the window's pause between frames is nothing.
    static std::string MakeVideo(const std::string& name, int frames, const std::string& codec = "-c:v mjpeg",
                                 const std::string& size = "48x32")
    {
        const std::string arguments = "-f lavfi -i testsrc2=size=" + size + ":rate=2000 -frames:v " +
                                      std::to_string(frames) + " " + codec + " -f avi '" + name + "'";
        EXPECT_TRUE(avitest::RunFfmpeg(arguments)) << arguments;
        return name;
    }

    static std::string Converted(const std::string& video, int files, const fs::path& folder)
    {
        return video + ": " + std::to_string(files) + " file" + (files == 1 ? "" : "s") + " written to " +
               Slashed(folder) + "\n";
    }

    fs::path home_;
};

// The frames of a video as the menu command writes them, into a home folder of their own, and
// as the command writes them.
class SameFilesAsTheWindow : public Avi2bmpTest {
protected:
    // The window's file list moves the current folder, so the video is named in full.
    std::vector<std::string> ExportInTheWindow(const fs::path& video, const fs::path& home)
    {
        const std::string previous = std::getenv("HOME");
        ::setenv("HOME", home.c_str(), 1);
        CreateMainWindow().Show();
        ModalBoxRecorder boxes(ChooseFile(video.string()));
        Form1->AVI1->Click();
        ::setenv("HOME", previous.c_str(), 1);
        return boxes.texts();
    }

    void ExpectTheWindowsFiles(const fs::path& video, const std::vector<std::string>& names)
    {
        const fs::path windowHome = folder_ / "window";
        fs::create_directory(windowHome);
        EXPECT_EQ(ExportInTheWindow(video, windowHome),
                  std::vector<std::string>{"已將影像儲存於 " + Slashed(windowHome / "movie")});
        ASSERT_EQ(FilesIn(windowHome / "movie"), names);

        const CommandResult run = Run({video.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(FilesIn(home_ / "movie"), names);
        for (const std::string& name : names)
            EXPECT_EQ(avitest::ReadFile((home_ / "movie" / name).string()),
                      avitest::ReadFile((windowHome / "movie" / name).string()))
                << name;
    }
};

class SameFilesForEachCodec : public SameFilesAsTheWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(SameFilesForEachCodec, ByteForByte)
{
    ExpectTheWindowsFiles(folder_ / MakeVideo("movie.avi", 24, GetParam()), Numbered(24));
}

INSTANTIATE_TEST_SUITE_P(Codecs, SameFilesForEachCodec,
                         ::testing::Values("-c:v mjpeg", "-c:v mpeg4 -bf 2 -g 8", "-c:v rawvideo -pix_fmt bgr24",
                                           "-c:v huffyuv", "-c:v ffv1", "-c:v mjpeg -s 50x30"));

// Nothing is written before the first frame that decodes; a frame that does not decode, or an
// empty chunk, gives the frame before it again.
TEST_F(SameFilesAsTheWindow, FramesThatDoNotDecodeRepeatTheOneBefore)
{
    avitest::AviSpec spec = avitest::UncompressedFile(8, 4, 0);
    const Bytes a = avitest::PatternFrame(8, 4, 0), b = avitest::PatternFrame(8, 4, 1);
    spec.streams[0].chunks = {{}, a, Bytes(10, 7), b, {}, avitest::PatternFrame(8, 4, 2)};
    spec.streams[0].rate = 2000;
    avitest::WriteFile("movie.avi", avitest::WriteAvi(spec));
    const std::vector<std::string> fromTheSecond{"0002.bmp", "0003.bmp", "0004.bmp", "0005.bmp", "0006.bmp"};
    ExpectTheWindowsFiles(folder_ / "movie.avi", fromTheSecond);
    EXPECT_EQ(avitest::ReadFile((home_ / "movie" / "0003.bmp").string()),
              avitest::ReadFile((home_ / "movie" / "0002.bmp").string()));
    EXPECT_EQ(avitest::ReadFile((home_ / "movie" / "0005.bmp").string()),
              avitest::ReadFile((home_ / "movie" / "0004.bmp").string()));
}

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
        {"cut.avi", twelve, 20, false, Numbered(20), {{"0013.bmp", "0012.bmp"}, {"0020.bmp", "0012.bmp"}},
         "8 frames (13–20) could not be read; each file repeats the frame before"},
        {"middle.avi", {frame(0), frame(1), bad, frame(3), frame(4), frame(5)}, std::nullopt, true, Numbered(6),
         {{"0003.bmp", "0002.bmp"}}, "1 frame (3) could not be read; its file repeats the frame before"},
        {"scattered.avi", {bad, frame(1), bad, bad, frame(4), bad}, std::nullopt, true,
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
        avitest::WriteFile(c.name, avitest::WriteAvi(spec));
        const CommandResult run = Run({c.name});
        const fs::path folder = home_ / fs::path(c.name).stem();
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.out, c.name + ": " + std::to_string(c.files.size()) + " files written to " + Slashed(folder) +
                               "; " + c.said + "\n");
        EXPECT_EQ(run.err, "avi2bmp: " + c.name + ": " + c.said + "\n");
        EXPECT_EQ(FilesIn(folder), c.files) << c.name;
        for (const auto& [file, repeated] : c.repeats)
            EXPECT_EQ(avitest::ReadFile((folder / file).string()), avitest::ReadFile((folder / repeated).string()))
                << c.name << ": " << file;
        EXPECT_NE(avitest::ReadFile((folder / c.files.front()).string()),
                  avitest::ReadFile((folder / c.files.back()).string())) << c.name;
    }

    avitest::AviSpec nothing = avitest::UncompressedFile(8, 4, 0);
    nothing.streams[0].chunks = {bad, bad, bad};
    avitest::WriteFile("nothing.avi", avitest::WriteAvi(nothing));
    MakeVideo("good.avi", 2);
    const CommandResult run = Run({"nothing.avi", "good.avi"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "avi2bmp: nothing.avi: none of its 3 frames could be read\n");
    EXPECT_EQ(run.out, Converted("good.avi", 2, home_ / "good"));
    EXPECT_FALSE(fs::exists(home_ / "nothing"));  // no folder left without a file in it
}

// A phone's or camera's H.264 copied into AVI: a file for each frame of the video, each holding
// ffmpeg's own frame that the index puts there, the last ones, which the decoder gives only once
// told the stream ended, included, and nothing said to be unreadable.
class RemuxedH264 : public Avi2bmpTest, public ::testing::WithParamInterface<avitest::RemuxCase> {
protected:
    // The largest colour difference between a frame file's pixels and one of ffmpeg's frames.
    static int DifferenceFrom(const fs::path& file, const Bytes& frame)
    {
        const Bytes bytes = avitest::ReadFile(file.string());
        std::uint32_t pixels = 0;
        if (bytes.size() < 14) return 256;
        std::memcpy(&pixels, bytes.data() + 10, sizeof pixels);
        if (bytes.size() < pixels + frame.size()) return 256;
        return avitest::LargestDifference(bytes.data() + pixels, frame, avitest::kRemuxedWidth,
                                          avitest::kRemuxedHeight);
    }
};

TEST_P(RemuxedH264, EveryFrameInItsFile)
{
    const avitest::RemuxedVideo video = avitest::Remuxed(GetParam());
    const int count = static_cast<int>(video.frameAt.size());
    ASSERT_EQ(video.frameAt.size(), GetParam().chunks);

    const CommandResult run = Run({"-o", "all", video.avi});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Converted(video.avi, count, "all"));
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(FilesIn("all"), Numbered(count));
    for (int position = 0; position < count; ++position)
        EXPECT_LE(DifferenceFrom(fs::path("all") / FrameFileName(position), video.frames[video.frameAt[position]]), 2)
            << FrameFileName(position);

    // The last frame alone, after a jump to the key frame before it.
    const CommandResult last = Run({"--from", std::to_string(count), "-o", "last", video.avi});
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(last.err, "");
    ASSERT_EQ(FilesIn("last"), Numbered(1));
    EXPECT_EQ(avitest::ReadFile("last/0001.bmp"), avitest::ReadFile("all/" + FrameFileName(count - 1)));
}

INSTANTIATE_TEST_SUITE_P(Copies, RemuxedH264, ::testing::ValuesIn(avitest::kRemuxCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ChosenFrames : public Avi2bmpTest {
protected:
    void SetUp() override
    {
        Avi2bmpTest::SetUp();
        ASSERT_TRUE(avitest::RunFfmpeg("-f lavfi -i testsrc2=size=48x32:rate=25 -frames:v 40 -c:v mjpeg movie.avi"));
        ASSERT_EQ(Run({"-o", "all", "movie.avi"}).status, 0);
    }
};

// Files are numbered from 0001.bmp in the order written, whichever frames of the video they hold.
TEST_F(ChosenFrames, RangesByFrameNumberOrTimeAndASteps)
{
    struct Case {
        std::vector<std::string> options;
        std::vector<int> frames;  // the video's frame numbers, file by file
        std::string said;
    };
    const std::vector<Case> cases{
        {{"--from", "5", "--to", "9"}, {5, 6, 7, 8, 9}, "frames 5–9 → 0001.bmp–0005.bmp"},
        {{"--from", "1.48s"}, {38, 39, 40}, "frames 38–40 → 0001.bmp–0003.bmp"},
        {{"--from", "0:01.5", "--to", "00:00:01.58"}, {38, 39, 40}, "frames 38–40 → 0001.bmp–0003.bmp"},
        {{"--every", "10"}, {1, 11, 21, 31}, "every 10th of 1–31 → 0001.bmp–0004.bmp"},
        {{"--from", "36", "--to", "1:00", "--every", "2"}, {36, 38, 40}, "every 2nd of 36–40 → 0001.bmp–0003.bmp"},
        {{"--to", "1"}, {1}, "frame 1 → 0001.bmp"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", "part", "movie.avi"});
        fs::remove_all("part");
        const CommandResult run = Run(arguments);
        const std::string options = ::testing::PrintToString(c.options);
        EXPECT_EQ(run.status, 0) << options << run.err;
        EXPECT_EQ(run.out, "movie.avi: " + std::to_string(c.frames.size()) + (c.frames.size() == 1 ? " file" : " files") +
                               " written to part/: " + c.said + "\n");
        ASSERT_EQ(FilesIn("part"), Numbered(static_cast<int>(c.frames.size()))) << options;
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(avitest::ReadFile("part/" + FrameFileName(static_cast<int>(i))),
                      avitest::ReadFile("all/" + FrameFileName(c.frames[i] - 1)))
                << options << " file " << i + 1;
    }
}

// A file past 1 GB in small: thirty frames in RIFF parts of eight, the main header counting the
// first part's only. Every choice reaches into the last part, up to its last frame.
TEST_F(Avi2bmpTest, ChoicesReachTheLastFrameOfAFileInRiffParts)
{
    avitest::AviSpec spec = avitest::UncompressedFile(8, 4, 30);
    spec.framesPerPart = 8;
    avitest::WriteFile("parts.avi", avitest::WriteAvi(spec));
    struct Case {
        std::vector<std::string> options;
        std::vector<int> frames;  // the video's frame numbers, file by file
        std::string said;
    };
    const std::vector<Case> cases{
        {{"--from", "30"}, {30}, ": frame 30 → 0001.bmp"},
        {{"--from", "6", "--to", "10"}, {6, 7, 8, 9, 10}, ": frames 6–10 → 0001.bmp–0005.bmp"},
        {{"--from", "24", "--to", "40"}, {24, 25, 26, 27, 28, 29, 30}, ": frames 24–30 → 0001.bmp–0007.bmp"},
        {{"--every", "29"}, {1, 30}, ": every 29th of 1–30 → 0001.bmp–0002.bmp"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", "part", "parts.avi"});
        fs::remove_all("part");
        const CommandResult run = Run(arguments);
        const std::string options = ::testing::PrintToString(c.options);
        EXPECT_EQ(run.status, 0) << options << run.err;
        EXPECT_EQ(run.out, "parts.avi: " + std::to_string(c.frames.size()) + (c.frames.size() == 1 ? " file" : " files") +
                               " written to part/" + c.said + "\n");
        ASSERT_EQ(FilesIn("part"), Numbered(static_cast<int>(c.frames.size()))) << options;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const Bytes file = avitest::ReadFile("part/" + FrameFileName(static_cast<int>(i)));
            ASSERT_GT(file.size(), 54u) << options;
            EXPECT_EQ(Bytes(file.begin() + 54, file.end()), avitest::PatternFrame(8, 4, c.frames[i] - 1))
                << options << " file " << i + 1;
        }
    }
    const CommandResult all = Run({"-o", "all", "parts.avi"});
    EXPECT_EQ(all.out, "parts.avi: 30 files written to all/\n");
    EXPECT_EQ(FilesIn("all"), Numbered(30));
    const CommandResult past = Run({"--from", "31", "-o", "past", "parts.avi"});
    EXPECT_EQ(past.status, 2);
    EXPECT_EQ(past.err, "avi2bmp: parts.avi: --from 31 lies past the end: the video has 30 frames\n");
}

// A choice that fits no frame is a usage error, before or after the video is opened.
TEST_F(ChosenFrames, ChoicesThatFitNoFrameEndWithStatusTwo)
{
    struct Case {
        std::vector<std::string> options;
        std::string said;
    };
    const std::string noTime = "' is neither a frame number (1 and up) nor a time (90s, 1:30, 00:01:30.5)";
    const std::vector<Case> cases{
        {{"--every", "0"}, "avi2bmp: --every: needs a whole number of 1 or more\nTry 'avi2bmp --help'.\n"},
        {{"--from", "0"}, "avi2bmp: --from: '0" + noTime + "\nTry 'avi2bmp --help'.\n"},
        {{"--to", "1:60"}, "avi2bmp: --to: '1:60" + noTime + "\nTry 'avi2bmp --help'.\n"},
        {{"--from", "1.5.s"}, "avi2bmp: --from: '1.5.s" + noTime + "\nTry 'avi2bmp --help'.\n"},
        {{"--from", "9", "--to", "3"}, "avi2bmp: --to: 3 comes before --from 9\nTry 'avi2bmp --help'.\n"},
        {{"--from", "0:02", "--to", "1s"}, "avi2bmp: --to: 1s comes before --from 0:02\nTry 'avi2bmp --help'.\n"},
        {{"--from", "41"}, "avi2bmp: movie.avi: --from 41 lies past the end: the video has 40 frames\n"},
        {{"--from", "1.6s"}, "avi2bmp: movie.avi: --from 1.6s lies past the end: the video has 40 frames\n"},
        {{"--from", "1s", "--to", "3"}, "avi2bmp: movie.avi: --to 3 (frame 3) comes before --from 1s (frame 26)\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", "part", "movie.avi"});
        const CommandResult run = Run(arguments);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(c.options);
        EXPECT_EQ(run.err, c.said);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists("part"));
    }
}

TEST_F(Avi2bmpTest, EachVideoGoesToTheHomeFolderUnderItsBaseName)
{
    struct Case {
        std::string video, folder;
    };
    const std::vector<Case> cases{
        {"movie.avi", "movie"}, {"a.b.c.avi", "a.b.c"}, {"clip", "clip"}, {"MOVIE.AVI", "MOVIE"}};
    std::vector<std::string> videos;
    std::string lines;
    for (const Case& c : cases) {
        videos.push_back(MakeVideo(c.video, 2));
        lines += Converted(c.video, 2, home_ / c.folder);
    }
    fs::create_directory("sub");
    videos.push_back(MakeVideo("sub/inner.avi", 3));
    lines += Converted("sub/inner.avi", 3, home_ / "inner");

    const CommandResult run = Run(videos);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, lines);
    EXPECT_EQ(run.err, "");
    for (const Case& c : cases) EXPECT_EQ(FilesIn(home_ / c.folder), Numbered(2)) << c.video;
    EXPECT_EQ(FilesIn(home_ / "inner"), Numbered(3));
}

TEST_F(Avi2bmpTest, NamesThatGiveNoFolderAreRefusedAndTheOthersStillConvert)
{
    for (const char* name : {".avi", "..avi", "..."}) MakeVideo(name, 1);
    MakeVideo("good.avi", 1);
    const CommandResult run = Run({".avi", "..avi", "...", "good.avi"});
    EXPECT_EQ(run.status, 1);
    const std::string refused = ": its name gives no folder of its own; name one with --output\n";
    EXPECT_EQ(run.err, "avi2bmp: .avi" + refused + "avi2bmp: ..avi" + refused + "avi2bmp: ..." + refused);
    EXPECT_EQ(run.out, Converted("good.avi", 1, home_ / "good"));
    EXPECT_EQ(FilesIn(home_), std::vector<std::string>{"good"});
}

TEST_F(Avi2bmpTest, OutputNamesTheFolderOfASingleVideo)
{
    MakeVideo("movie.avi", 3);
    const CommandResult run = Run({"--output", "frames/of/movie", "movie.avi"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Converted("movie.avi", 3, "frames/of/movie"));
    EXPECT_EQ(FilesIn("frames/of/movie"), Numbered(3));
    EXPECT_TRUE(fs::is_empty(home_));

    // A name that gives no folder of its own is fine once the folder is named.
    MakeVideo("..avi", 2);
    EXPECT_EQ(Run({"-o", "dots/", "..avi"}).out, Converted("..avi", 2, "dots"));
    EXPECT_EQ(FilesIn("dots"), Numbered(2));
}

TEST_F(Avi2bmpTest, FailuresSayWhichFileAndWhyAndEndWithStatusOne)
{
    std::ofstream("notes.avi") << "not a video at all";
    avitest::WriteFile("audio.avi", avitest::WriteAvi({0, 0, std::nullopt, {avitest::PcmAudio(3)}}));
    avitest::AviSpec unknown = avitest::UncompressedFile(8, 4, 2);
    unknown.streams[0].handler = avitest::FourCC("ZZZZ");
    unknown.streams[0].format = avitest::BitmapFormat(8, 4, 24, avitest::FourCC("ZZZZ"));
    avitest::WriteFile("unknown.avi", avitest::WriteAvi(unknown));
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

// A disk that fills up part-way through the frames. The disk is the command's own and goes
// with it, so only what it says can be judged here; what it leaves is judged above.
TEST_F(Avi2bmpTest, AFullDiskIsSaidWithTheFileItStoppedAt)
{
    MakeVideo("movie.avi", 30, "-c:v mjpeg", "320x240");
    const fs::path movie = home_ / "movie";
    fs::create_directory(movie);
    CommandLimits smallDisk;
    smallDisk.smallDisk = movie.string();
    smallDisk.smallDiskBytes = 2u << 20;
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

// The videos named need not exist: nothing is opened before the command line is understood.
TEST_F(Avi2bmpTest, UsageErrorsEndWithStatusTwoAndConvertNothing)
{
    const std::vector<std::vector<std::string>> usages{
        {}, {"--output", "x", "a.avi", "b.avi"}, {"--output", "", "a.avi"}, {"--frobnicate", "a.avi"}, {"--output"}};
    for (const std::vector<std::string>& arguments : usages) {
        const CommandResult run = Run(arguments);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(arguments);
        EXPECT_EQ(run.err.rfind("avi2bmp: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("Try 'avi2bmp --help'."), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(fs::is_empty(home_));
}

TEST_F(Avi2bmpTest, HelpAndVersion)
{
    const CommandResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: avi2bmp [OPTIONS] VIDEO..."), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--output"), std::string::npos);
    EXPECT_NE(help.out.find("--quiet"), std::string::npos);
    for (const char* option :
         {"--from FRAME|TIME", "--to FRAME|TIME", "--every N", "--all", "avi2bmp --from 1:30 --to 2:00"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    const CommandResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "avi2bmp " FRAMESCOPE_VERSION "\n");
}

TEST_F(Avi2bmpTest, NoMoreThan999FilesAndALineSayingHowManyFramesWereLeftOut)
{
    ASSERT_TRUE(avitest::RunFfmpeg("-f lavfi -i color=c=red:size=2x2:rate=2000 -frames:v 1000 -c:v rawvideo "
                                   "-pix_fmt bgr24 long.avi"));
    const CommandResult run = Run({"long.avi"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Converted("long.avi", 999, home_ / "long") +
                           "long.avi: 1 frame left out: no more than 999 frame files are written; "
                           "--all writes them all\n");
    EXPECT_EQ(FilesIn(home_ / "long"), Numbered(999));

    // A range starting later fits.
    EXPECT_EQ(Run({"--from", "2", "-o", "later", "long.avi"}).out,
              "long.avi: 999 files written to later/: frames 2–1000 → 0001.bmp–0999.bmp\n");
    EXPECT_EQ(Run({"--every", "3", "-o", "third", "long.avi"}).out,
              "long.avi: 334 files written to third/: every 3rd of 1–1000 → 0001.bmp–0334.bmp\n");
}

// With --all every chosen frame gets a file, and all names of one run are as wide as the last
// one's number needs, so that they sort in order in any file list.
TEST_F(Avi2bmpTest, AllWritesEveryChosenFrameInNamesOfOneWidth)
{
    ASSERT_TRUE(avitest::RunFfmpeg("-f lavfi -i testsrc2=size=16x16:rate=2000 -frames:v 10000 -c:v rawvideo "
                                   "-pix_fmt bgr24 long.avi"));
    ASSERT_EQ(Run({"-o", "window", "long.avi"}).status, 0);  // the window's 999 files
    struct Case {
        std::vector<std::string> options;
        int files;
        int digits;
        std::string said;  // what the output line adds after the folder
    };
    const std::vector<Case> cases{
        {{"--all"}, 10000, 5, ""},
        {{"--all", "--to", "9999"}, 9999, 4, ": frames 1–9999 → 0001.bmp–9999.bmp"},
        {{"--all", "--from", "2", "--every", "2"}, 5000, 4, ": every 2nd of 2–10000 → 0001.bmp–5000.bmp"},
    };
    for (const Case& c : cases) {
        const std::string options = ::testing::PrintToString(c.options);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", "part", "long.avi"});
        fs::remove_all("part");
        const CommandResult run = Run(arguments);
        EXPECT_EQ(run.status, 0) << options << run.err;
        EXPECT_EQ(run.out, "long.avi: " + std::to_string(c.files) + " files written to part/" + c.said + "\n");
        EXPECT_EQ(run.err, "") << options;
        ASSERT_EQ(FilesIn("part"), Numbered(c.files, c.digits)) << options;
    }
    // The same frames as the window's files, as far as those go.
    for (int file : {0, 498})
        EXPECT_EQ(avitest::ReadFile("part/" + FrameFileName(file, 4)),
                  avitest::ReadFile("window/" + FrameFileName(2 * file + 1)));

    // Names of another width from an earlier run are pointed out, and left alone.
    const CommandResult wider = Run({"--all", "-o", "window", "long.avi"});
    EXPECT_EQ(wider.status, 0);
    EXPECT_EQ(wider.err, "avi2bmp: long.avi: window/ already holds 999 frame files of 4-digit names from an "
                         "earlier run, which stay; the new files have 5-digit names\n");
    EXPECT_EQ(FilesIn("window").size(), 999u + 10000u);
}

TEST_F(Avi2bmpTest, TheProgressBarIsDrawnOnlyOnATerminal)
{
    MakeVideo("movie.avi", 30);
    const CommandResult toFile = Run({"movie.avi"});
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.err, "");

    const CommandResult onTerminal =
        Avi2bmpRun({"movie.avi"}, home_.string(), Avi2bmpRun::StandardError::Terminal).Wait();
    EXPECT_EQ(onTerminal.status, 0);
    EXPECT_EQ(onTerminal.err.rfind("\r\x1b[Kmovie.avi [", 0), 0u) << onTerminal.err;
    EXPECT_NE(onTerminal.err.find(" of 30 frames"), std::string::npos) << onTerminal.err;
    EXPECT_TRUE(onTerminal.err.ends_with("\r\x1b[K")) << onTerminal.err;  // the bar is gone at the end
    EXPECT_EQ(onTerminal.err.find('\n'), std::string::npos) << onTerminal.err;  // redrawn in place
    EXPECT_EQ(onTerminal.out, Converted("movie.avi", 30, home_ / "movie"));

    const CommandResult quiet =
        Avi2bmpRun({"--quiet", "movie.avi"}, home_.string(), Avi2bmpRun::StandardError::Terminal).Wait();
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, Converted("movie.avi", 30, home_ / "movie"));
}

TEST_F(Avi2bmpTest, AnInterruptLeavesOnlyCompleteFrameFiles)
{
    MakeVideo("movie.avi", 400, "-c:v mjpeg", "320x240");
    const std::size_t fileSize = 54 + 320 * 3 * 240;
    Avi2bmpRun run({"movie.avi", "movie.avi"}, home_.string());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(home_ / "movie" / "0002.bmp") && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    run.Signal(SIGINT);
    const CommandResult result = run.Wait();

    EXPECT_EQ(result.status, 130);
    const std::vector<std::string> files = FilesIn(home_ / "movie");
    EXPECT_GE(files.size(), 2u);
    EXPECT_LT(files.size(), 400u);
    EXPECT_EQ(files, Numbered(static_cast<int>(files.size())));  // no hidden part of a file among them
    for (const std::string& name : files) EXPECT_EQ(fs::file_size(home_ / "movie" / name), fileSize) << name;
    EXPECT_EQ(result.err, "avi2bmp: movie.avi: interrupted after " + std::to_string(files.size()) +
                              " files written to " + Slashed(home_ / "movie") + "\n");
    EXPECT_EQ(result.out, "");  // the second video was not started
}

}  // namespace

// Which frames get a file: ranges by frame number or time, steps, the cap of 999 files and
// --all, the names the files are given, and choices that fit no frame.
#include "Avi2bmpFixture.h"
#include "AviWriter.h"

namespace fs = std::filesystem;

namespace {

class ChosenFrames : public Avi2bmpTest {
protected:
    void SetUp() override
    {
        Avi2bmpTest::SetUp();
        ASSERT_TRUE(avitest::RunFfmpeg(
            avitest::Options("-f lavfi -i testsrc2=size=48x32:rate=25 -frames:v 40 -c:v mjpeg").File("movie.avi")));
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
        EXPECT_EQ(run.out, "movie.avi: " + std::to_string(c.frames.size()) +
                               (c.frames.size() == 1 ? " file" : " files") + " written to part/: " + c.said + "\n");
        ASSERT_EQ(FilesIn("part"), Numbered(static_cast<int>(c.frames.size()))) << options;
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(ReadFile("part/" + FrameFileName(static_cast<int>(i))),
                      ReadFile("all/" + FrameFileName(c.frames[i] - 1)))
                << options << " file " << i + 1;
    }
}

// A choice that fits no frame is a usage error, before or after the video is opened.
TEST_F(ChosenFrames, ChoicesThatFitNoFrameEndWithStatusTwo)
{
    struct Case {
        std::vector<std::string> options;
        std::string said;
    };
    const std::string noTime = "' is neither a frame number (1 and up) nor a time (90s, 90.5, 1:30, 00:01:30.5)";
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

// A file past 1 GB in small: thirty frames in RIFF parts of eight, the main header counting the
// first part's only. Every choice reaches into the last part, up to its last frame.
TEST_F(Avi2bmpTest, ChoicesReachTheLastFrameOfAFileInRiffParts)
{
    avitest::AviSpec spec = avitest::UncompressedFile(8, 4, 30);
    spec.framesPerPart = 8;
    WriteFile("parts.avi", avitest::WriteAvi(spec));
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
        EXPECT_EQ(run.out, "parts.avi: " + std::to_string(c.frames.size()) +
                               (c.frames.size() == 1 ? " file" : " files") + " written to part/" + c.said + "\n");
        ASSERT_EQ(FilesIn("part"), Numbered(static_cast<int>(c.frames.size()))) << options;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const Bytes file = ReadFile("part/" + FrameFileName(static_cast<int>(i)));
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

TEST_F(Avi2bmpTest, NoMoreThan999FilesAndALineSayingHowManyFramesWereLeftOut)
{
    ASSERT_TRUE(avitest::RunFfmpeg(
        avitest::Options("-f lavfi -i color=c=red:size=2x2:rate=2000 -frames:v 1000 -c:v rawvideo -pix_fmt bgr24")
            .File("long.avi")));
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
    ASSERT_TRUE(avitest::RunFfmpeg(
        avitest::Options("-f lavfi -i testsrc2=size=16x16:rate=2000 -frames:v 10000 -c:v rawvideo -pix_fmt bgr24")
            .File("long.avi")));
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
        EXPECT_EQ(ReadFile("part/" + FrameFileName(file, 4)), ReadFile("window/" + FrameFileName(2 * file + 1)));

    // Names of another width from an earlier run are pointed out, and left alone.
    const CommandResult wider = Run({"--all", "-o", "window", "long.avi"});
    EXPECT_EQ(wider.status, 0);
    EXPECT_EQ(wider.err, "avi2bmp: long.avi: window/ already holds 999 frame files of 4-digit names from an "
                         "earlier run, which stay; the new files have 5-digit names\n");
    EXPECT_EQ(FilesIn("window").size(), 999u + 10000u);
}

}  // namespace

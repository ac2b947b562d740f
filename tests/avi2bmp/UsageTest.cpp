// The command line as a user types it: arguments, help and version, where each video's files go,
// what the command says on the way and the status it ends with.
#include "Avi2bmpFixture.h"

namespace fs = std::filesystem;

namespace {

// Only the last extension is dropped, so a.b.c.avi gives a.b.c; a name without one is kept whole,
// and upper case stays.
TEST_F(Avi2bmpTest, EachVideoGoesToTheHomeFolderUnderItsBaseName)
{
    struct Case {
        std::string video, folder;
    };
    const std::vector<Case> cases{
        {"movie.avi", "movie"}, {"a.b.c.avi", "a.b.c"}, {"clip", "clip"}, {"MOVIE.AVI", "MOVIE"}};
    std::vector<std::string> videos;
    std::string lines;
    // The expected lines are built in the order the videos are passed, so comparing them with
    // run.out as one string also fixes the order of the report.
    for (const Case& c : cases) {
        videos.push_back(MakeVideo(c.video, 2));
        lines += Converted(c.video, 2, home_ / c.folder);
    }
    // The video's own folder plays no part in the result: sub/inner.avi lands in inner, directly
    // under home_.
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
    // Without the part from its last dot on, .avi leaves an empty name, ..avi leaves "." and ...
    // leaves "..", and the last two would mean a folder that already exists.
    for (const char* name : {".avi", "..avi", "..."}) MakeVideo(name, 1);
    MakeVideo("good.avi", 1);
    const CommandResult run = Run({".avi", "..avi", "...", "good.avi"});
    // One refused name makes the status 1 although good.avi is converted; status 2 is for command
    // lines that convert nothing.
    EXPECT_EQ(run.status, 1);
    const std::string refused = ": its name gives no folder of its own; name one with --output\n";
    EXPECT_EQ(run.err, "avi2bmp: .avi" + refused + "avi2bmp: ..avi" + refused + "avi2bmp: ..." + refused);
    EXPECT_EQ(run.out, Converted("good.avi", 1, home_ / "good"));
    EXPECT_EQ(FilesIn(home_), std::vector<std::string>{"good"});
}

TEST_F(Avi2bmpTest, OutputNamesTheFolderOfASingleVideo)
{
    MakeVideo("movie.avi", 3);
    // The folder is used as given, with no movie folder added inside it. The test makes none of
    // its three levels first, so the command has to.
    const CommandResult run = Run({"--output", "frames/of/movie", "movie.avi"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Converted("movie.avi", 3, "frames/of/movie"));
    EXPECT_EQ(FilesIn("frames/of/movie"), Numbered(3));
    EXPECT_TRUE(fs::is_empty(home_));

    // A name that gives no folder of its own is fine once the folder is named.
    MakeVideo("..avi", 2);
    // The trailing slash is gone from the report: dots/ is given, dots is printed.
    EXPECT_EQ(Run({"-o", "dots/", "..avi"}).out, Converted("..avi", 2, "dots"));
    EXPECT_EQ(FilesIn("dots"), Numbered(2));
}

// The videos named need not exist: nothing is opened before the command line is understood.
TEST_F(Avi2bmpTest, UsageErrorsEndWithStatusTwoAndConvertNothing)
{
    // In order: no video at all, one folder for two videos, an empty folder name, an unknown
    // option, an option without its value, and --list together with --table or with --output.
    const std::vector<std::vector<std::string>> usages{{},
                                                       {"--output", "x", "a.avi", "b.avi"},
                                                       {"--output", "", "a.avi"},
                                                       {"--frobnicate", "a.avi"},
                                                       {"--output"},
                                                       {"--list", "--table", "a.avi"},
                                                       {"--list", "--output", "x", "a.avi"}};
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
    // The macro has to be a string literal, since it is joined to its neighbours at compile time.
    EXPECT_EQ(version.out, "avi2bmp " FRAMESCOPE_VERSION "\n");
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
    // The carriage return goes to the start of the line and ESC [K erases to its end, so each
    // drawing replaces the one before.
    EXPECT_EQ(onTerminal.err.rfind("\r\x1b[Kmovie.avi [", 0), 0u) << onTerminal.err;
    EXPECT_NE(onTerminal.err.find(" of 30 frames"), std::string::npos) << onTerminal.err;
    EXPECT_TRUE(onTerminal.err.ends_with("\r\x1b[K")) << onTerminal.err;  // the bar is gone at the end
    EXPECT_EQ(onTerminal.err.find('\n'), std::string::npos) << onTerminal.err;  // redrawn in place
    // The run above has already filled home_/movie; converting into it again gives the same line.
    EXPECT_EQ(onTerminal.out, Converted("movie.avi", 30, home_ / "movie"));

    // --quiet takes away the bar even on a terminal, but the closing line on standard output
    // stays.
    const CommandResult quiet =
        Avi2bmpRun({"--quiet", "movie.avi"}, home_.string(), Avi2bmpRun::StandardError::Terminal).Wait();
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, Converted("movie.avi", 30, home_ / "movie"));
}

}  // namespace

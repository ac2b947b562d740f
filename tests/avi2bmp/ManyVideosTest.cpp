// Several videos in one call, converted side by side where there are the CPUs for it: what the
// command says and writes is what it would say and write one video after the other.
#include "Avi2bmpFixture.h"
#include "UsableCpus.h"

namespace fs = std::filesystem;

namespace {

// A long video first: the short one after it ends first, but its line comes second.
TEST_F(Avi2bmpTest, LinesComeInTheOrderGivenWhicheverVideoEndsFirst)
{
    MakeVideo("long.avi", 60, "-c:v mjpeg", "320x240");
    MakeVideo("short.avi", 1);
    const CommandResult run = Run({"long.avi", "missing.avi", "short.avi", "long.avi"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, Converted("long.avi", 60, home_ / "long") + Converted("short.avi", 1, home_ / "short") +
                           Converted("long.avi", 60, home_ / "long"));
    EXPECT_EQ(run.err, "avi2bmp: missing.avi: cannot open: No such file or directory\n");
    EXPECT_EQ(FilesIn(home_ / "long"), Numbered(60));
    EXPECT_EQ(FilesIn(home_ / "short"), Numbered(1));
}

// Two videos of one name from two folders share a folder: the second's files replace the
// first's, as when one follows the other, and the first's later frames stay.
TEST_F(Avi2bmpTest, VideosOfOneFolderConvertOneAfterTheOther)
{
    fs::create_directories("first");
    fs::create_directories("second");
    MakeVideo("first/movie.avi", 60, "-c:v mjpeg", "320x240");
    MakeVideo("second/movie.avi", 2, "-c:v mjpeg", "48x32");
    const CommandResult run = Run({"first/movie.avi", "second/movie.avi"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              Converted("first/movie.avi", 60, home_ / "movie") + Converted("second/movie.avi", 2, home_ / "movie"));
    EXPECT_EQ(FilesIn(home_ / "movie"), Numbered(60));
    for (const int frame : {1, 2})
        EXPECT_EQ(fs::file_size(home_ / "movie" / FrameFileName(frame - 1, 4)), 54u + 48 * 3 * 32);
    EXPECT_EQ(fs::file_size(home_ / "movie" / "0003.bmp"), 54u + 320 * 3 * 240);
}

// One bar for the run, naming the videos under way, and gone before the last line.
TEST_F(Avi2bmpTest, OneProgressBarForTheWholeRun)
{
    // Long enough that the first is still under way when the second begins, on a loaded machine too.
    MakeVideo("first.avi", 300, "-c:v mjpeg", "320x240");
    MakeVideo("second.avi", 300, "-c:v mjpeg", "320x240");
    const CommandResult run =
        Avi2bmpRun({"first.avi", "second.avi"}, home_.string(), Avi2bmpRun::StandardError::Terminal).Wait();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Converted("first.avi", 300, home_ / "first") + Converted("second.avi", 300, home_ / "second"));
    EXPECT_EQ(run.err.rfind("\r\x1b[K", 0), 0u) << run.err;
    // Whichever began first comes first.
    if (UsableCpus() >= 2) {
        EXPECT_TRUE(run.err.find("first.avi, second.avi [") != std::string::npos ||
                    run.err.find("second.avi, first.avi [") != std::string::npos)
            << run.err;
    }
    EXPECT_NE(run.err.find(" of 600 frames"), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with("\r\x1b[K")) << run.err;
    EXPECT_EQ(run.err.find('\n'), std::string::npos) << run.err;
}

}  // namespace

// Names the converter says: whatever bytes a video's or a folder's name holds, each line it
// writes is one line of plain text, the name in it escaped as the window's lists escape it, and
// the files still go to the folder of the name's own bytes.
#include <algorithm>

#include "Avi2bmpFixture.h"
#include "ForeignNames.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 3;

std::size_t Lines(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class NamesTest : public Avi2bmpTest {
protected:
    // A small video under a name that no shell quoting has to carry.
    static std::string VideoNamed(const std::string& name)
    {
        MakeVideo("plain.avi", kFrames);
        fs::rename("plain.avi", name);
        return name;
    }
};

struct AwkwardName {
    const char* label;
    std::string stem;  // the video is stem.avi, its frames go to ~/stem/
    std::string shown;  // the stem as the lines say it
};

// A failure names the case, not its bytes.
void PrintTo(const AwkwardName& name, std::ostream* out) { *out << name.label; }

class AwkwardNames : public NamesTest, public ::testing::WithParamInterface<AwkwardName> { };

TEST_P(AwkwardNames, OneLineNamesTheVideoEscapedAndTheFilesGoWhereAsked)
{
    const AwkwardName& name = GetParam();
    const std::string video = VideoNamed(name.stem + ".avi");
    const CommandResult run = Run({video});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Lines(run.out), 1u) << run.out;
    EXPECT_EQ(run.out, name.shown + ".avi: " + std::to_string(kFrames) + " files written to " + home_.string() + "/" +
                           name.shown + "/\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(FilesIn(home_ / name.stem), Numbered(kFrames));
}

// The progress bar's name is escaped too: on a terminal a raw one would clear the screen or
// break the bar's line, which is redrawn in place.
TEST_P(AwkwardNames, TheProgressBarNamesTheVideoEscaped)
{
    const AwkwardName& name = GetParam();
    const std::string video = VideoNamed(name.stem + ".avi");
    const CommandResult run = Avi2bmpRun({video}, home_.string(), Avi2bmpRun::StandardError::Terminal).Wait();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.rfind("\r\x1b[K" + name.shown + ".avi [", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\x1b[2J"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Videos, AwkwardNames,
                         ::testing::Values(AwkwardName{"Newline", "new\nline", "new\\x0Aline"},
                                           AwkwardName{"Tab", "tab\there", "tab\\x09here"},
                                           AwkwardName{"ClearScreen", "\x1b[2Jclear", "\\x1B[2Jclear"},
                                           AwkwardName{"Backslash", "back\\slash", "back\\\\slash"},
                                           AwkwardName{"NoUtf8", "odd\xFF", "odd\\xFF"},
                                           // What the window's lists show as Big5 text the converter says byte for
                                           // byte, so that the line names the file past doubt.
                                           AwkwardName{"Big5", kBig5Video, "\\xBCv\\xA4\\xF9"},
                                           AwkwardName{"Utf8Chinese", "影片", "影片"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A file that is no video fails on one line of standard error, and leaves no folder.
TEST_F(NamesTest, AFailureIsOneLineNamingTheVideoEscaped)
{
    WriteFile("not\na video.avi", Bytes(64, 'x'));
    const CommandResult run = Run({"not\na video.avi"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("avi2bmp: not\\x0Aa video.avi: ", 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(home_ / "not\na video"));
}

// The texts that name a folder or a frame file name it escaped where they are made.
TEST_F(NamesTest, FoldersAndFilesInErrorsAreEscaped)
{
    const std::string video = VideoNamed("movie.avi");
    const fs::path folder = "out\nput";
    const std::string shown = "out\\x0Aput/";

    // A folder where a frame file is to go.
    fs::create_directories(folder / "0002.bmp");
    const CommandResult blocked = Run({"-o", folder.string(), video});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(blocked.err, "avi2bmp: movie.avi: cannot write " + shown + "0002.bmp: Is a directory\n");
    fs::remove_all(folder);

    // Frame files of another width from an earlier run.
    fs::create_directory(folder);
    WriteFile(folder / "00001.bmp", Bytes(1, 0));
    const CommandResult wider = Run({"-o", folder.string(), video});
    EXPECT_EQ(wider.status, 0);
    EXPECT_EQ(wider.out, "movie.avi: " + std::to_string(kFrames) + " files written to " + shown + "\n");
    EXPECT_EQ(wider.err, "avi2bmp: movie.avi: " + shown +
                             " already holds 1 frame file of 5-digit names from an earlier run, which stay; the new "
                             "files have 4-digit names\n");
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"00001.bmp", "0001.bmp", "0002.bmp", "0003.bmp"}));
}

// A usage error quotes what was given escaped, among words that stay as they are.
struct UsageCase {
    const char* label;
    std::vector<std::string> arguments;
    std::string said;  // the first of its two lines
};

void PrintTo(const UsageCase& usage, std::ostream* out) { *out << usage.label; }

class UsageQuotes : public NamesTest, public ::testing::WithParamInterface<UsageCase> { };

TEST_P(UsageQuotes, WhatWasGivenEscaped)
{
    const CommandResult run = Run(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "avi2bmp: " + GetParam().said + "\nTry 'avi2bmp --help'.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageQuotes,
    ::testing::Values(
        // A file whose name starts as an option does.
        UsageCase{"FileLikeAnOption",
                  {"-new\nclip.avi", "movie.avi"},
                  "The following argument was not expected: -new\\x0Aclip.avi"},
        UsageCase{
            "FrameNotUnderstood",
            {"--from", "1\x1b[2J\\", "movie.avi"},
            "--from: '1\\x1B[2J\\\\' is neither a frame number (1 and up) nor a time (90s, 90.5, 1:30, 00:01:30.5)"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace

// The one way the suites run ffmpeg and ffprobe: a recipe's options split as the shell split
// them, and names handed over as they are, whatever bytes they hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "FfmpegRun.h"
#include "ForeignNames.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// A recipe line and the words expected of it; name becomes part of the test's name.
struct Split {
    const char* name;
    std::string line;
    std::vector<std::string> words;
};
// GoogleTest finds this by the argument's type and shows the short name in place of the struct's
// bytes.
void PrintTo(const Split& split, std::ostream* out) { *out << split.name; }

// The doubled backslashes are C++ escapes: the splitter sees one, which stays inside single quotes
// and goes away outside them. The last case holds characters a shell would act on, which must come
// through as plain words.
const std::vector<Split> kSplits{
    {"WordsBetweenSpaces", "  -c:v libx264   -bf 2 ", {"-c:v", "libx264", "-bf", "2"}},
    {"SingleQuotesKeepAWordWhole", "-vf 'setpts=N+floor(N/7)*2' -an", {"-vf", "setpts=N+floor(N/7)*2", "-an"}},
    {"QuotesWithinAWord",
     "-i testsrc2=rate=25,setpts='N*N*0.01/TB' -c copy",
     {"-i", "testsrc2=rate=25,setpts=N*N*0.01/TB", "-c", "copy"}},
    {"BackslashesInSingleQuotesKept",
     "-bsf:v 'setts=pts=if(gte(PTS\\,800)\\,PTS-200\\,PTS)'",
     {"-bsf:v", "setts=pts=if(gte(PTS\\,800)\\,PTS-200\\,PTS)"}},
    {"DoubleQuotes", "-metadata \"title=two words\" -y", {"-metadata", "title=two words", "-y"}},
    {"BackslashOutsideQuotes", "two\\ words one", {"two words", "one"}},
    {"AnEmptyQuotedWord", "-metadata '' -y", {"-metadata", "", "-y"}},
    {"NoShellToReadPipesOrSemicolons", "-i 'concat:a.m2v|b.m2v' ; $HOME", {"-i", "concat:a.m2v|b.m2v", ";", "$HOME"}},
};

class OptionsSplit : public ::testing::TestWithParam<Split> { };

TEST_P(OptionsSplit, AsTheShellSplitThem) { EXPECT_EQ(avitest::Options(GetParam().line).Words(), GetParam().words); }

// Test names may hold only letters, digits and underscores, so the label is used and not the line.
INSTANTIATE_TEST_SUITE_P(Lines, OptionsSplit, ::testing::ValuesIn(kSplits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OptionsSplitAlone, AnUnmatchedQuoteIsRefused)
{
    EXPECT_THROW(avitest::Options("-vf 'setpts=N"), std::invalid_argument);
    EXPECT_THROW(avitest::Options("-metadata \"title"), std::invalid_argument);
}

struct OddName {
    const char* name;
    std::string file;
};
void PrintTo(const OddName& odd, std::ostream* out) { *out << odd.name; }

// The last name would run touch and leave a file called made if a shell ever read it, which the
// folder listings below would show.
const std::vector<OddName> kOddNames{
    {"Spaces", "two  words .avi"},
    {"SingleQuote", "it's.avi"},
    {"DoubleQuotes", "say \"hi\".avi"},
    {"Big5", kBig5Video + ".avi"},
    {"ShellWords", "$(touch made) `touch made` & touch made; |.avi"},
};

// The fixture already brings GoogleTest's Test base, so only the parameter interface is added;
// TestWithParam would bring a second one.
class OddNames : public ScratchFolderTest, public ::testing::WithParamInterface<OddName> { };

// Made in a folder of the same odd name, copied under it, and read by ffprobe: each time the
// file of that very name, and nothing else made beside it.
TEST_P(OddNames, ReachFfmpegAndFfprobeAsTheyAre)
{
    const std::string& name = GetParam().file;
    const fs::path folder = folder_ / ("in " + name);
    fs::create_directory(folder);
    // Asserted, not expected, since the copy and the probes need this file.
    ASSERT_TRUE(avitest::RunFfmpeg(
        avitest::Options("-f lavfi -i testsrc2=size=16x16:rate=25 -frames:v 3 -c:v mjpeg -f avi").File(name),
        folder.string()));
    ASSERT_TRUE(
        avitest::RunFfmpeg(avitest::Input(name).Options("-c copy -f avi").File("copy of " + name), folder.string()));
    // Sorted because the order depends on the name: one starting with $ comes before "copy of",
    // one starting with t after it.
    std::vector<std::string> both{name, "copy of " + name};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(FilesIn(folder), both);
    // The outer folder must hold the one odd folder alone, so a file that strayed out of it fails
    // here.
    EXPECT_EQ(FilesIn(folder_), std::vector<std::string>{"in " + name});
    // ffprobe decodes and counts the frames, so 3 shows that the right file was opened and that
    // the copy kept all three. Probe takes no folder, hence the full path.
    for (const std::string& made : {name, "copy of " + name})
        EXPECT_EQ(
            avitest::Probe((folder / made).string(), avitest::Options("-count_frames -select_streams v:0 -show_entries "
                                                                      "stream=nb_read_frames -of csv=p=0")),
            std::vector<std::string>{"3"})
            << made;
}

INSTANTIATE_TEST_SUITE_P(Names, OddNames, ::testing::ValuesIn(kOddNames),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that fails says so; ffprobe of no file gives no lines.
TEST_F(ScratchFolderTest, FailuresAreNotTakenForResults)
{
    // Here ffmpeg starts but ends with an error status, as no such source filter exists, and must
    // leave no output file behind.
    EXPECT_FALSE(avitest::RunFfmpeg(avitest::Options("-f lavfi -i nosuchsource -frames:v 1").File("never.avi"),
                                    folder_.string()));
    EXPECT_FALSE(fs::exists(folder_ / "never.avi"));
    // The recipe is good, but the child cannot change to the folder, so ffmpeg never gets to run.
    EXPECT_FALSE(avitest::RunFfmpeg(avitest::Options("-f lavfi -i testsrc2 -frames:v 1").File("x.avi"),
                                    (folder_ / "no such folder").string()));
    // ffprobe's complaint goes to its error output, which Probe discards, so it cannot be taken
    // for a line of the answer.
    EXPECT_TRUE(
        avitest::Probe((folder_ / "none.avi").string(), avitest::Options("-show_entries stream=width -of csv=p=0"))
            .empty());
}

}  // namespace

// The unreadable frames as the window and the converter list them: runs of neighbours joined by
// a dash, the language's own separator between runs, and no more than eight runs named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnreadableFrames.h"

namespace {

struct Listed {
    std::string name;
    std::vector<int> numbers;
    std::string separator;
    std::string list;
};

void PrintTo(const Listed& listed, std::ostream* out) { *out << listed.name; }

class RunLists : public ::testing::TestWithParam<Listed> { };

TEST_P(RunLists, NameTheRunsWithTheSeparatorGiven)
{
    UnreadableFrames frames;
    for (const int number : GetParam().numbers) frames.Add(number, true);
    EXPECT_EQ(RunList(frames, GetParam().separator), GetParam().list);
}

// Every other frame from 2 on: as many runs of one as count.
std::vector<int> Scattered(int count)
{
    std::vector<int> numbers;
    for (int i = 1; i <= count; ++i) numbers.push_back(2 * i);
    return numbers;
}

INSTANTIATE_TEST_SUITE_P(
    Separators, RunLists,
    ::testing::Values(Listed{"OneFrame", {7}, ", ", "7"}, Listed{"OneRun", {13, 14, 15, 16}, ", ", "13–16"},
                      Listed{"RunsAndSingles", {1, 3, 4, 6, 9, 10}, ", ", "1, 3–4, 6, 9–10"},
                      Listed{"RunsAndSinglesInTheWindow", {1, 3, 4, 6, 9, 10}, "、", "1、3–4、6、9–10"},
                      Listed{"EightRunsAreAllNamed", Scattered(8), ", ", "2, 4, 6, 8, 10, 12, 14, 16"},
                      Listed{"ANinthRunIsAnEllipsis", Scattered(9), ", ", "2, 4, 6, 8, 10, 12, 14, 16, …"},
                      Listed{"ANinthRunIsAnEllipsisInTheWindow", Scattered(12), "、", "2、4、6、8、10、12、14、16、…"}),
    [](const ::testing::TestParamInfo<Listed>& info) { return info.param.name; });

}  // namespace

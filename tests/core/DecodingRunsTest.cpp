// Where the chosen files are cut into runs that readers decode side by side: at each file whose
// frame's key frame lies past the frame before it, so that no run decodes a frame another run
// decodes too, and a range or a step that starts between key frames keeps its first run.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DecodingRuns.h"

namespace {

struct Cut {
    const char* name;
    ChosenFrames frames;
    int keyFrameEvery;
    std::vector<int> firsts;  // each run's first file, the last run ending at the last file
};

class DecodingRuns : public ::testing::TestWithParam<Cut> { };

TEST_P(DecodingRuns, EachRunStartsAtAKeyFrameOfItsOwn)
{
    const Cut& cut = GetParam();
    const int every = cut.keyFrameEvery;
    const std::vector<FileRun> runs =
        RunsOf(cut.frames, cut.frames.Count(), [every](int position) { return position / every * every; });
    std::vector<int> firsts;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        firsts.push_back(runs[k].first);
        EXPECT_LT(runs[k].first, runs[k].end) << k;
        if (k > 0) {
            EXPECT_EQ(runs[k].first, runs[k - 1].end) << k;
        }
    }
    EXPECT_EQ(firsts, cut.firsts);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().end, cut.frames.Count());
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, DecodingRuns,
    ::testing::Values(Cut{"EveryFrameOfThreeGroups", {0, 29, 1}, 12, {0, 12, 24}},
                      Cut{"FromMidGroupByFives", {3, 29, 5}, 12, {0, 2, 5}},  // frames 3 8 | 13 18 23 | 28
                      Cut{"OneFrameAGroup", {0, 47, 12}, 12, {0, 1, 2, 3}},
                      Cut{"StepsLongerThanAGroup", {5, 99, 30}, 12, {0, 1, 2, 3}},
                      Cut{"KeyFramesOnly", {0, 9, 1}, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      Cut{"InsideOneGroup", {14, 22, 2}, 12, {0}}),
    [](const ::testing::TestParamInfo<Cut>& info) { return std::string(info.param.name); });

}  // namespace

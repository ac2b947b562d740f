/*
 * Measures the pie by counting pixels of its three slice colours in one screenshot, then compares
 * each slice's share with the colour's channels. Counts travel in red, green, blue order
 * throughout.
 */
#include "PieChart.h"

#include <cmath>
#include <sstream>

#include "WindowPlaces.h"

namespace {

const Rgb kRedSlice{255, 0, 0}, kGreenSlice{0, 128, 0}, kBlueSlice{0, 0, 255};

std::string Describe(const std::vector<int>& counts)
{
    std::ostringstream text;
    text << "red slice " << counts[0] << " px, green slice " << counts[1] << " px, blue slice " << counts[2] << " px";
    return text.str();
}

}  // namespace

std::vector<int> SliceAreas(const ProgramSession& session)
{
    const Area chart =
        session.ClientArea(places::kChartLeft, places::kChartTop, places::kChartWidth, places::kChartHeight);
    const Screenshot shot = session.Display().Shoot(chart);
    return {shot.Count(chart, kRedSlice), shot.Count(chart, kGreenSlice), shot.Count(chart, kBlueSlice)};
}

bool ShowsPieOf(const std::vector<int>& areas, const Rgb& colour)
{
    // Doubles, so that the divisions below keep their fractions.
    const double total = areas[0] + areas[1] + areas[2];
    const double components = colour.red + colour.green + colour.blue;
    // Too few slice pixels means no pie is drawn; this also keeps a zero total from being divided
    // by.
    if (total < 1000) return false;
    // For 200, 100, 50 the sum is 350 and the shares are about 0.57, 0.29 and 0.14.
    const double expected[3] = {colour.red / components, colour.green / components, colour.blue / components};
    for (int i = 0; i < 3; ++i)
        if (std::abs(areas[i] / total - expected[i]) > 0.05) return false;
    return true;
}

::testing::AssertionResult PieBecomes(const ProgramSession& session, const Rgb& colour)
{
    // Refilled on each poll, so a failure reports the last counts measured.
    std::vector<int> areas;
    if (Eventually([&] { return ShowsPieOf(areas = SliceAreas(session), colour); }, 5000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the pie does not show " << ToString(colour) << "; the chart shows "
                                         << Describe(areas);
}

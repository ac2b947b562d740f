// A 4K picture on a smaller window: the wheel brings its lower half and its right-hand side into
// view, the player's panel and the pie stay where they are, and the pie reads the pixel under the
// pointer there, down to one pixel, and only when the pointer moves.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PieChart.h"
#include "ProgramSession.h"
#include "TestBitmaps.h"
#include "WindowPlaces.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;
const Rgb kTopHalf{150, 150, 150};
const Rgb kBands[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Grey above; below, diagonal bands 40 pixels wide, so that an edge runs both across and down.
Rgb Picture(int x, int y) { return y < kHeight / 2 ? kTopHalf : kBands[(x + y) / 40 % 3]; }

bool IsBand(const Rgb& colour) { return colour == kBands[0] || colour == kBands[1] || colour == kBands[2]; }

// The place in the window's client area where the pointer turns the wheel.
constexpr Point kOverView{540, 300};
// The player's group box, which stays.
constexpr int kPanelLeft = 8, kPanelTop = 16, kPanelWidth = 161, kPanelHeight = 321;

class ScrollTest : public ::testing::Test {
protected:
    Point Screen(Point client) const { return session_.Screen(client.x, client.y); }
    Rgb ScreenAt(const Screenshot& shot, Point at) const { return shot.Pixel(at.x, at.y); }

    // The first pair of neighbouring screen pixels from start on, one step at a time, that
    // show two different bands.
    static std::optional<std::pair<Point, Point>> BandEdge(const Screenshot& shot, Point start, Point step, int steps)
    {
        for (Point at = start; steps-- > 0; at = {at.x + step.x, at.y + step.y}) {
            const Point next{at.x + step.x, at.y + step.y};
            const Rgb here = shot.Pixel(at.x, at.y), there = shot.Pixel(next.x, next.y);
            if (IsBand(here) && IsBand(there) && !(here == there)) return std::make_pair(at, next);
        }
        return std::nullopt;
    }

    // The pie follows the pointer onto each side of the edge.
    void ExpectPieOnBothSides(const Screenshot& shot, const std::pair<Point, Point>& edge) const
    {
        for (const Point at : {edge.first, edge.second, edge.first}) {
            SCOPED_TRACE("screen pixel " + std::to_string(at.x) + ", " + std::to_string(at.y));
            session_.Display().MoveTo(at);
            EXPECT_TRUE(PieBecomes(session_, ScreenAt(shot, at)));
        }
    }

    ProgramSession session_;
};

TEST_F(ScrollTest, WheelBringsTheLowerHalfAndThePieReadsItThere)
{
    WriteBmp((session_.Pictures() / "4k.bmp").string(), kWidth, kHeight, Picture);
    ASSERT_TRUE(session_.Start()) << session_.HowItEnded();
    session_.Display().Click(session_.Screen(places::FileRow(0).x, places::FileRow(0).y));
    session_.Display().Click(session_.Screen(places::kPlay.x, places::kPlay.y));
    ASSERT_TRUE(Eventually([&] {
        return session_.ClientPixel(session_.Display().Shoot(), places::kView.x, places::kView.y) == kTopHalf;
    })) << "the picture did not appear in the forward view";

    // Down into the lower half, then across with Shift, far past the window's first width.
    session_.Display().Wheel(Screen(kOverView), 25);
    session_.Display().Wheel(Screen(kOverView), 40, true);
    Screenshot shot;
    ASSERT_TRUE(Eventually([&] {
        shot = session_.Display().Shoot();
        return IsBand(session_.ClientPixel(shot, kOverView.x, kOverView.y)) &&
               IsBand(session_.ClientPixel(shot, 880, 600)) && IsBand(session_.ClientPixel(shot, 250, 20));
    })) << "the wheel did not bring the lower half of the picture across the window";
    const Area panel = session_.ClientArea(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
    for (const Rgb& band : kBands) EXPECT_EQ(shot.Count(panel, band), 0) << "the picture shows over the player's panel";

    const auto across = BandEdge(shot, Screen({300, 300}), {1, 0}, 500);
    const auto down = BandEdge(shot, Screen({600, 60}), {0, 1}, 500);
    ASSERT_TRUE(across.has_value() && down.has_value()) << "no edge between bands in view";
    ExpectPieOnBothSides(shot, *across);
    ExpectPieOnBothSides(shot, *down);

    // Scrolling under a still pointer leaves the pie alone; the next move of the pointer reads
    // what has come under it.
    const Point still = across->first;
    const Rgb before = ScreenAt(shot, still);
    session_.Display().Wheel(still, 1);
    ASSERT_TRUE(Eventually([&] { return !(ScreenAt(shot = session_.Display().Shoot(), still) == before); }))
        << "one notch did not scroll the picture";
    EXPECT_FALSE(Eventually([&] { return !ShowsPieOf(SliceAreas(session_), before); }, 700))
        << "the pie changed with no move";
    const Point moved{still.x, still.y + 1};
    session_.Display().MoveTo(moved);
    EXPECT_TRUE(PieBecomes(session_, ScreenAt(shot, moved)));
    EXPECT_TRUE(session_.ProgramRunning()) << session_.HowItEnded();
}

}  // namespace

// On a window Qt scales, the pie shows the picture pixel that the screen shows under the
// pointer's hot spot, wherever that falls among the screen's pixels, up to the picture's last
// column and row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PieChart.h"
#include "ProgramSession.h"
#include "TestBitmaps.h"
#include "WindowPlaces.h"

namespace {

const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255};
// One-pixel stripes, red first and last.
constexpr int kWidth = 41, kHeight = 30;
Rgb Stripe(int x, int) { return x % 2 ? kBlue : kRed; }

bool IsStripe(const Rgb& colour) { return colour == kRed || colour == kBlue; }

// The screen pixels that show the picture: its first and last column and row.
struct ShownPicture {
    int left, right, top, bottom;
};

class ScaledPieTest : public ::testing::TestWithParam<double> {
protected:
    ScaledPieTest() : session_(GetParam()) { }

    // Where the forward view shows the stripes, found from the screen around the view's place.
    std::optional<ShownPicture> FindPicture(const Screenshot& shot) const
    {
        const Point corner = session_.Screen(places::kView.x, places::kView.y);
        const int middleRow = corner.y + session_.Scaled(kHeight / 2),
                  middleColumn = corner.x + session_.Scaled(kWidth / 2);
        const int reach = session_.Scaled(kWidth) + 4;
        ShownPicture found{-1, -1, -1, -1};
        for (int x = corner.x - 4; x < corner.x + reach; ++x) {
            if (!IsStripe(shot.Pixel(x, middleRow))) continue;
            if (found.left < 0) found.left = x;
            found.right = x;
        }
        for (int y = corner.y - 4; y < corner.y + reach; ++y) {
            if (!IsStripe(shot.Pixel(middleColumn, y))) continue;
            if (found.top < 0) found.top = y;
            found.bottom = y;
        }
        if (found.left < 0 || found.top < 0) return std::nullopt;
        return found;
    }

    // The pie must come to show what the screen shows under the pointer. When it shows that
    // colour already, the pointer first goes to the nearest pixel of the other stripe, so that
    // the pie has to change.
    void ExpectPieOfScreenAt(const Screenshot& shot, const ShownPicture& picture, Point at)
    {
        std::ostringstream where;
        where << "screen pixel " << at.x << ", " << at.y;
        SCOPED_TRACE(where.str());
        const Rgb shown = shot.Pixel(at.x, at.y);
        ASSERT_TRUE(IsStripe(shown)) << "the screen shows " << ToString(shown);
        if (pieShows_ == shown) {
            const Rgb other = shown == kRed ? kBlue : kRed;
            std::optional<Point> elsewhere;
            for (int distance = 1; !elsewhere && distance < 8; ++distance)
                for (const int x : {at.x - distance, at.x + distance})
                    if (!elsewhere && x >= picture.left && x <= picture.right && shot.Pixel(x, at.y) == other)
                        elsewhere = Point{x, at.y};
            ASSERT_TRUE(elsewhere.has_value()) << "no pixel of the other stripe nearby";
            session_.Display().MoveTo(*elsewhere);
            ASSERT_TRUE(PieBecomes(session_, other)) << "with the pointer on " << elsewhere->x << ", " << elsewhere->y;
        }
        session_.Display().MoveTo(at);
        const ::testing::AssertionResult pie = PieBecomes(session_, shown);
        pieShows_ = pie ? std::optional<Rgb>(shown) : std::nullopt;
        EXPECT_TRUE(pie);
    }

    std::optional<Rgb> pieShows_;
    ProgramSession session_;
};

TEST_P(ScaledPieTest, PieShowsTheStripeUnderThePointer)
{
    WriteBmp((session_.Pictures() / "stripes.bmp").string(), kWidth, kHeight, Stripe);
    ASSERT_TRUE(session_.Start()) << session_.HowItEnded();
    session_.Display().Click(session_.Screen(places::FileRow(0).x, places::FileRow(0).y));
    session_.Display().Click(session_.Screen(places::kPlay.x, places::kPlay.y));
    session_.Display().MoveTo({0, 0});
    std::optional<ShownPicture> picture;
    Screenshot shot;
    ASSERT_TRUE(Eventually([&] {
        shot = session_.Display().Shoot();
        return (picture = FindPicture(shot)).has_value() &&
               std::abs(picture->right - picture->left + 1 - session_.Scaled(kWidth)) <= 1;
    })) << "the stripes did not appear in the forward view";
    // Qt rounds the picture's edges to the screen's pixels.
    EXPECT_NEAR(picture->bottom - picture->top + 1, session_.Scaled(kHeight), 1);

    const int middle = (picture->top + picture->bottom) / 2;
    std::vector<Point> targets;
    for (int x = picture->left + 7; x < picture->left + 7 + 16; ++x) targets.push_back({x, middle});
    targets.insert(targets.end(),
                   {{picture->right, middle}, {picture->left + 3, picture->bottom}, {picture->right, picture->bottom}});
    // Each time a pixel of the colour the pie does not show, where one is left, so that the
    // pointer need not go to the other stripe first.
    while (!targets.empty()) {
        auto next = std::find_if(targets.begin(), targets.end(),
                                 [&](Point at) { return !(pieShows_ == shot.Pixel(at.x, at.y)); });
        if (next == targets.end()) next = targets.begin();
        ExpectPieOfScreenAt(shot, *picture, *next);
        targets.erase(next);
    }
    EXPECT_TRUE(session_.ProgramRunning()) << session_.HowItEnded();
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledPieTest, ::testing::Values(2.0, 1.5, 1.25),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "Scale" + std::to_string(static_cast<int>(info.param * 100));
                         });

}  // namespace

// The pie follows the real pointer over the whole picture in the forward view, whatever lies
// on the form around and beneath it.
#include <gtest/gtest.h>

#include <functional>

#include "PieChart.h"
#include "ProgramSession.h"
#include "TestBitmaps.h"
#include "WindowPlaces.h"

namespace {

struct Picture {
    const char* name;
    int width, height;
    std::function<Rgb(int, int)> colourAt;
    std::vector<Point> pointerPath;  // picture pixels the pointer goes to, one after another
};

void PrintTo(const Picture& picture, std::ostream* out) { *out << picture.name; }

// Three by three regions of colours whose pies all differ.
Rgb Regions320(int x, int y)
{
    static const Rgb colours[3][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                      {{255, 255, 0}, {200, 100, 50}, {0, 255, 255}},
                                      {{255, 0, 255}, {50, 100, 200}, {100, 200, 50}}};
    return colours[y * 3 / 240][x * 3 / 320];
}

Rgb Quadrants64(int x, int y)
{
    static const Rgb colours[2][2] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 0}}};
    return colours[y / 32][x / 32];
}

class PieFixture : public ::testing::Test {
protected:
    // Selects the only file with the pointer, presses Play and waits for the picture.
    void ShowPicture(const Picture& picture)
    {
        WriteBmp((session_.Pictures() / "picture.bmp").string(), picture.width, picture.height, picture.colourAt);
        ASSERT_TRUE(session_.Start()) << session_.HowItEnded();
        session_.Display().Click(session_.Screen(places::FileRow(0).x, places::FileRow(0).y));
        session_.Display().Click(session_.Screen(places::kPlay.x, places::kPlay.y));
        const Point last{picture.width - 1, picture.height - 1};
        const bool shown = Eventually([&] {
            const Screenshot shot = session_.Display().Shoot();
            return ViewPixel(shot, {0, 0}) == picture.colourAt(0, 0) &&
                   ViewPixel(shot, last) == picture.colourAt(last.x, last.y);
        });
        ASSERT_TRUE(shown) << "the picture did not appear in the forward view";
    }
    Rgb ViewPixel(const Screenshot& shot, Point pixel) const
    {
        return session_.ClientPixel(shot, places::kView.x + pixel.x, places::kView.y + pixel.y);
    }
    Point OverPixel(Point pixel) const { return session_.Screen(places::kView.x + pixel.x, places::kView.y + pixel.y); }

    ProgramSession session_;
};

class PieTest : public PieFixture, public ::testing::WithParamInterface<Picture> { };
using PieDragTest = PieFixture;

TEST_P(PieTest, FollowsThePointerOverThePicture)
{
    const Picture& picture = GetParam();
    ShowPicture(picture);
    if (HasFatalFailure()) return;
    for (const Point& pixel : picture.pointerPath) {
        SCOPED_TRACE("pointer over pixel " + std::to_string(pixel.x) + ", " + std::to_string(pixel.y));
        session_.Display().MoveTo(OverPixel(pixel));
        EXPECT_TRUE(PieBecomes(session_, picture.colourAt(pixel.x, pixel.y)));
    }
    EXPECT_TRUE(session_.ProgramRunning()) << session_.HowItEnded();
}

// The corners, the middle, the top-left square that the form's empty image places are moved
// onto, and the band of the form's empty images and labels lower down.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PieTest,
    ::testing::Values(Picture{"320x240",
                              320,
                              240,
                              Regions320,
                              {{10, 10},
                               {100, 100},
                               {310, 10},
                               {160, 120},
                               {2, 190},
                               {160, 230},
                               {10, 235},
                               {300, 230},
                               {0, 239},
                               {319, 239},
                               {319, 0}}},
                      Picture{"64x64", 64, 64, Quadrants64, {{3, 3}, {60, 3}, {3, 60}, {60, 60}, {0, 0}, {63, 63}}}),
    [](const ::testing::TestParamInfo<Picture>& info) { return std::string("Picture") + info.param.name; });

// With the button held, the view keeps the pointer when it leaves: the pixel read outside the
// picture is the invalid colour, all bits set, so the slices are equal.
TEST_F(PieDragTest, OutOfTheViewReadsOutsideThePicture)
{
    const Picture picture{"64x64", 64, 64, Quadrants64, {}};
    ShowPicture(picture);
    if (HasFatalFailure()) return;
    session_.Display().Press(OverPixel({60, 60}));
    ASSERT_TRUE(PieBecomes(session_, {255, 255, 0}));
    session_.Display().MoveTo(OverPixel({150, 20}));
    EXPECT_TRUE(PieBecomes(session_, {255, 255, 255}));
    session_.Display().MoveTo(OverPixel({3, 3}));
    EXPECT_TRUE(PieBecomes(session_, {255, 0, 0}));
    session_.Display().Release();
    EXPECT_TRUE(session_.ProgramRunning()) << session_.HowItEnded();
}

}  // namespace

// The pie of the red, green and blue of the pixel under the mouse.
#include <QImage>

#include "MainWindowFixture.h"

namespace {

// One slice as the chart reports it; the defaulted equality compares value, label and colour
// exactly, so whole pies can be compared as vectors, order included.
struct Slice {
    double value;
    std::string label;
    TColor colour;
    bool operator==(const Slice&) const = default;
};

class InspectorTest : public MainWindowTest {
protected:
    // Shows a picture in the forward view as playback does.
    void Show(const QImage& image)
    {
        // The picture goes through a BMP file, which keeps RGB values exactly, so the tests can
        // expect the very numbers they set. A failed save ends only this helper, not the calling
        // test.
        const std::string path = (folder_ / "shown.bmp").string();
        ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
        Form1->Image1->Picture()->LoadFromFile(path);
    }
    std::vector<Slice> Pie() const
    {
        std::vector<Slice> slices;
        for (int i = 0; i < Form1->Series1->Count(); ++i)
            slices.push_back({Form1->Series1->Value(i), Form1->Series1->Label(i), Form1->Series1->Colour(i)});
        return slices;
    }
    // Calls the handler directly instead of sending a mouse event, so positions outside the
    // picture, even negative ones, reach it too.
    void MoveTo(int x, int y) { Form1->Image1->OnMouseMove(Form1->Image1, TShiftState{}, x, y); }
};

// TColor keeps red in the lowest byte and blue in the third, so 0x0000FF is red; the green slice
// is 0x008000, not full green.
std::vector<Slice> PieOf(int red, int green, int blue)
{
    return {{double(red), std::to_string(red), 0x0000FF},
            {double(green), std::to_string(green), 0x008000},
            {double(blue), std::to_string(blue), 0xFF0000}};
}

}  // namespace

TEST_F(InspectorTest, NoPictureLeavesTheChartAlone)
{
    CreateMainWindow();
    MoveTo(10, 10);
    EXPECT_TRUE(Pie().empty());
    EXPECT_FALSE(Form1->Series1->MarksVisible());
}

TEST_F(InspectorTest, SlicesAreRedGreenBlueOfThePixelWithTheirValues)
{
    CreateMainWindow();
    // The image is not filled, so only the four pixels set below have known colours and the cases
    // inside it keep to those.
    QImage image(4, 2, QImage::Format_RGB888);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 255, 255));
    image.setPixel(2, 0, qRgb(255, 0, 0));
    image.setPixel(3, 1, qRgb(10, 20, 30));
    Show(image);
    struct Case {
        int x, y;
        std::vector<Slice> pie;
    };
    // For a 4 by 2 picture, x = 4 and y = 2 are the first positions past its edges.
    for (const Case& c : std::vector<Case>{{0, 0, PieOf(0, 0, 0)},
                                           {1, 0, PieOf(255, 255, 255)},
                                           {2, 0, PieOf(255, 0, 0)},
                                           {3, 1, PieOf(10, 20, 30)},
                                           // outside the bitmap: the invalid colour, all bits set
                                           {4, 0, PieOf(255, 255, 255)},
                                           {-3, -1, PieOf(255, 255, 255)},
                                           {0, 2, PieOf(255, 255, 255)}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        MoveTo(c.x, c.y);
        EXPECT_EQ(Pie(), c.pie);
        EXPECT_TRUE(Form1->Series1->MarksVisible());
    }
    // The last case ended outside the picture, so the mouse returns to a known pixel before the
    // globals are read.
    MoveTo(3, 1);
    // Blue 30 is 0x1E, green 20 is 0x14 and red 10 is 0x0A; ColourBytes holds them blue first.
    EXPECT_EQ(PixelColour, 0x1E140Au);
    EXPECT_EQ(std::vector<int>(ColourBytes, ColourBytes + 3), (std::vector<int>{30, 20, 10}));
}

TEST_F(InspectorTest, APaletteImageGivesThePaletteColour)
{
    CreateMainWindow();
    QImage palette(3, 3, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(0, 0, 0), qRgb(77, 88, 99)});
    // Every pixel holds index 1, so the pie must show that table entry, 77, 88, 99, and not the
    // index.
    palette.fill(1);
    Show(palette);
    MoveTo(1, 1);
    EXPECT_EQ(Pie(), PieOf(77, 88, 99));
}

// Drawing a bitmap into a control: only the exposed part, at natural size from (0, 0).
#include "BitmapPainter.h"
#include "BmpBuilder.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Opaque magenta, which no test colour can equal: Rgb keeps green at 167 or less in five rows, and
// Unique has no red at all.
constexpr QRgb kBackground = 0xFFFF00FF;

// Red follows the column and green the row, so a shifted or flipped picture shows: (2, 1) gives
// red 65, green 47, blue 11. Each part stays within its byte for the small pictures used here.
std::uint32_t Rgb(int x, int y)
{
    return static_cast<std::uint32_t>(x * 30 + 5) << 16 | static_cast<std::uint32_t>(y * 40 + 7) << 8 |
           static_cast<std::uint32_t>(x + y * 9);
}

// The target is larger than the 7x5 and 6x4 test bitmaps, so that painting past their edges would
// show on the background.
QImage PaintInto(const TBitmap& bitmap, const QRect& exposed)
{
    QImage target(10, 8, QImage::Format_RGB32);
    target.fill(kBackground);
    QPainter painter(&target);
    PaintBitmap(painter, bitmap, exposed);
    painter.end();
    return target;
}

// Looks at the whole target, so paint outside the expected part fails as well as paint missing
// inside it; an empty rectangle demands background everywhere. RGB32 pixels read back opaque,
// hence the added alpha. A mismatch ends this helper, not the test that called it.
void ExpectPainted(const QImage& target, const QRect& painted, const std::function<std::uint32_t(int, int)>& rgb)
{
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const QRgb expected = painted.contains(x, y) ? 0xFF000000 | rgb(x, y) : kBackground;
            ASSERT_EQ(target.pixel(x, y), expected) << "pixel " << x << "," << y;
        }
}

class PaintBitmapTest : public ::testing::Test {
protected:
    ScratchFolder folder;
};

}  // namespace

TEST_F(PaintBitmapTest, TwentyFourBitBitmapPaintsOnlyTheExposedPart)
{
    BmpSpec spec;
    spec.width = 7;
    spec.height = 5;
    spec.pixels = PackRows(7, 5, 24, Rgb);
    TBitmap bitmap;
    bitmap.LoadFromFile(folder.Write("frame.bmp", BuildBmp(spec)));

    ExpectPainted(PaintInto(bitmap, QRect(2, 1, 3, 3)), QRect(2, 1, 3, 3), Rgb);
    // Only columns 5 and 6 and rows 3 and 4 of the 7x5 bitmap lie in the exposed part, which
    // leaves 2x2.
    ExpectPainted(PaintInto(bitmap, QRect(5, 3, 10, 10)), QRect(5, 3, 2, 2), Rgb);  // clipped to the bitmap
    ExpectPainted(PaintInto(bitmap, QRect(0, 0, 10, 8)), QRect(0, 0, 7, 5), Rgb);
    // Column 8 is already right of the bitmap, so nothing may be painted.
    ExpectPainted(PaintInto(bitmap, QRect(8, 0, 2, 8)), QRect(), Rgb);
}

TEST_F(PaintBitmapTest, PaletteBitmapPaintsItsPaletteColours)
{
    BmpSpec spec;
    spec.width = 6;
    spec.height = 4;
    spec.bitCount = 8;
    // Entry i holds the colour of pixel (i % 6, i / 6), and each pixel stores its own index, so
    // the decoded picture must equal Rgb. Pixel (1, 2) stores 13, for example.
    for (int i = 0; i < 24; ++i) spec.palette.push_back(Rgb(i % 6, i / 6));
    spec.pixels = PackRows(6, 4, 8, [](int x, int y) { return static_cast<std::uint32_t>(y * 6 + x); });
    TBitmap bitmap;
    bitmap.LoadFromFile(folder.Write("palette.bmp", BuildBmp(spec)));
    // Makes sure the bitmap is still 8-bit after loading; otherwise the check below would not be
    // about a palette.
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);

    ExpectPainted(PaintInto(bitmap, QRect(1, 2, 4, 5)), QRect(1, 2, 4, 2), Rgb);
}

TEST_F(PaintBitmapTest, EmptyBitmapPaintsNothing)
{
    const TBitmap bitmap;
    ExpectPainted(PaintInto(bitmap, QRect(0, 0, 10, 8)), QRect(), Rgb);
}

namespace {

// A window Qt scales: the view's place in it, in view pixels, and the part of the view exposed.
struct ScaledCase {
    // The scale becomes the window's device pixel ratio. The place is a shift in units before
    // scaling, and the exposed part counts from the bitmap's top-left corner, not the window's.
    double scale;
    QPointF place;
    QRect exposed;
};

// GoogleTest finds this by its name and argument types, and uses it to describe the case when a
// test fails.
void PrintTo(const ScaledCase& c, std::ostream* out)
{
    *out << "scale " << c.scale << " at " << c.place.x() << "," << c.place.y() << " exposing " << c.exposed.x() << ","
         << c.exposed.y() << " " << c.exposed.width() << "x" << c.exposed.height();
}

// Wide enough for an error that grows along a row to show.
constexpr int kWideWidth = 600, kWideHeight = 5;

// A colour of its own for every pixel of the wide picture.
std::uint32_t Unique(int x, int y) { return static_cast<std::uint32_t>(x) << 8 | static_cast<std::uint32_t>(y); }

class ScaledPaintTest : public PaintBitmapTest, public ::testing::WithParamInterface<ScaledCase> {
protected:
    // The spare 12 columns and 6 rows leave room for places up to (3, 3). With the pixel ratio
    // set, painters work in unscaled units: at 1.25 the image is 765 pixels wide for 612 units.
    QImage Window() const
    {
        const double scale = GetParam().scale;
        QImage window(static_cast<int>((kWideWidth + 12) * scale), static_cast<int>((kWideHeight + 6) * scale), QImage::Format_RGB32);
        window.setDevicePixelRatio(scale);
        window.fill(kBackground);
        return window;
    }
};

}  // namespace

// What Qt itself fills for each picture pixel's place is what the window shows, one whole picture
// pixel to a window pixel, with no blend; and the pointer's rule names the picture pixel shown.
TEST_P(ScaledPaintTest, EachWindowPixelShowsThePicturePixelQtPlacesThere)
{
    const ScaledCase& c = GetParam();
    BmpSpec spec;
    spec.width = kWideWidth;
    spec.height = kWideHeight;
    spec.pixels = PackRows(kWideWidth, kWideHeight, 24, Unique);
    TBitmap bitmap;
    bitmap.LoadFromFile(folder.Write("frame.bmp", BuildBmp(spec)));

    QImage painted = Window();
    QPainter painter(&painted);
    painter.translate(c.place);
    PaintBitmap(painter, bitmap, c.exposed);
    painter.end();

    QImage filled = Window();
    QPainter filler(&filled);
    filler.translate(c.place);
    // QRect's right and bottom are the last column and row inside it, so the loops include them.
    const QRect shown = c.exposed & QRect(0, 0, kWideWidth, kWideHeight);
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        for (int x = shown.left(); x <= shown.right(); ++x) filler.fillRect(QRect(x, y, 1, 1), QColor::fromRgb(Unique(x, y)));
    filler.end();

    // The axes count in window pixels, so the place is scaled too: 3 at a scale of 1.5 starts at
    // 4.5.
    const PixelAxis across{c.scale, c.place.x() * c.scale}, down{c.scale, c.place.y() * c.scale};
    int pixelsShown = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            ASSERT_EQ(painted.pixel(x, y), filled.pixel(x, y)) << "window pixel " << x << "," << y;
            // The margin shows no picture pixel, so the pointer's rule isn't asked about it.
            if (painted.pixel(x, y) == kBackground) continue;
            ++pixelsShown;
            ASSERT_EQ(painted.pixel(x, y), 0xFF000000 | Unique(across.ViewPixel(x), down.ViewPixel(y)))
                << "the pointer on window pixel " << x << "," << y << " names another picture pixel";
        }
    // Each scale is above 1, so the picture must cover more window pixels than it has itself; a
    // blank window fails here.
    EXPECT_GT(pixelsShown, shown.width() * shown.height());
}

// Scales 1.5 and 1.25 put pixel edges between window pixels. The 610x8 case exposes more than the
// picture holds, and the last one exposes its far right end, where an error growing along the row
// would be largest.
INSTANTIATE_TEST_SUITE_P(Scales, ScaledPaintTest,
                         ::testing::Values(ScaledCase{2, {0, 0}, {0, 0, 600, 5}}, ScaledCase{2, {3, 1}, {0, 0, 610, 8}},
                                           ScaledCase{1.5, {0, 0}, {0, 0, 600, 5}}, ScaledCase{1.5, {1, 3}, {0, 0, 600, 5}},
                                           ScaledCase{1.5, {3, 1}, {2, 1, 3, 3}}, ScaledCase{1.25, {0, 0}, {0, 0, 600, 5}},
                                           ScaledCase{1.25, {1, 2}, {0, 0, 600, 5}}, ScaledCase{1.25, {3, 3}, {590, 2, 10, 2}}));

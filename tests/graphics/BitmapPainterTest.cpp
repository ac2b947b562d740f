// Drawing a bitmap into a control: only the exposed part, at natural size from (0, 0).
#include "BitmapPainter.h"
#include "BmpBuilder.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

constexpr QRgb kBackground = 0xFFFF00FF;

std::uint32_t Rgb(int x, int y)
{
    return static_cast<std::uint32_t>(x * 30 + 5) << 16 | static_cast<std::uint32_t>(y * 40 + 7) << 8 |
           static_cast<std::uint32_t>(x + y * 9);
}

QImage PaintInto(const TBitmap& bitmap, const QRect& exposed)
{
    QImage target(10, 8, QImage::Format_RGB32);
    target.fill(kBackground);
    QPainter painter(&target);
    PaintBitmap(painter, bitmap, exposed);
    painter.end();
    return target;
}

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
    TempFolder folder;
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
    ExpectPainted(PaintInto(bitmap, QRect(5, 3, 10, 10)), QRect(5, 3, 2, 2), Rgb);  // clipped to the bitmap
    ExpectPainted(PaintInto(bitmap, QRect(0, 0, 10, 8)), QRect(0, 0, 7, 5), Rgb);
    ExpectPainted(PaintInto(bitmap, QRect(8, 0, 2, 8)), QRect(), Rgb);
}

TEST_F(PaintBitmapTest, PaletteBitmapPaintsItsPaletteColours)
{
    BmpSpec spec;
    spec.width = 6;
    spec.height = 4;
    spec.bitCount = 8;
    for (int i = 0; i < 24; ++i) spec.palette.push_back(Rgb(i % 6, i / 6));
    spec.pixels = PackRows(6, 4, 8, [](int x, int y) { return static_cast<std::uint32_t>(y * 6 + x); });
    TBitmap bitmap;
    bitmap.LoadFromFile(folder.Write("palette.bmp", BuildBmp(spec)));
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);

    ExpectPainted(PaintInto(bitmap, QRect(1, 2, 4, 5)), QRect(1, 2, 4, 2), Rgb);
}

TEST_F(PaintBitmapTest, EmptyBitmapPaintsNothing)
{
    const TBitmap bitmap;
    ExpectPainted(PaintInto(bitmap, QRect(0, 0, 10, 8)), QRect(), Rgb);
}

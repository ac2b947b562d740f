// A bitmap in memory: its 24-bit block, sizing, pixels, copies and giving up the image.
#include "Graphics.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fills a 24-bit bitmap through its rows: blue x, green y, red x + y.
void Paint(TBitmap& bitmap)
{
    // Rows are reached through ScanLine because they lie bottom-up in memory. Three bytes a pixel
    // holds for 24-bit bitmaps only.
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            std::uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
            pixel[0] = static_cast<std::uint8_t>(x);
            pixel[1] = static_cast<std::uint8_t>(y);
            pixel[2] = static_cast<std::uint8_t>(x + y);
        }
}

// The colour Pixels should return for what Paint wrote, with red in the low byte: (2, 1) has red
// 3, green 1 and blue 2, which makes 0x020103.
TColor Painted(int x, int y)
{
    return static_cast<TColor>(x + y) | static_cast<TColor>(y) << 8 | static_cast<TColor>(x) << 16;
}

// The format comes before the sizes, so the bitmap is already 24-bit when it gets its rows.
void Size24(TBitmap& bitmap, int width, int height)
{
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
}

}  // namespace

TEST(Bitmap, StartsEmpty)
{
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    // Reading a pixel that isn't there gives the invalid colour and doesn't throw, unlike
    // ScanLine.
    EXPECT_EQ(bitmap.Canvas()->Pixels(0, 0), clInvalidColour);
}

TEST(Bitmap, RowStrideFillsRowsToFourBytes)
{
    // A width of 5 needs 15 bytes and gets 16, while 4 and 3840 need no fill.
    const std::pair<int, std::size_t> cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {3840, 11520}};
    for (const auto& [width, stride] : cases) EXPECT_EQ(TBitmap::RowStride(width), stride) << width;
}

TEST(Bitmap, TwentyFourBitMemoryIsOneBottomUpBlockOfBlackPixels)
{
    TBitmap bitmap;
    Size24(bitmap, 5, 3);
    ASSERT_FALSE(bitmap.Empty());
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    // The last row has the lowest address. With a stride of 16, row 2 is at the start of the
    // block, row 1 at 16 and row 0 at 32.
    const std::uint8_t* block = bitmap.ScanLine(bitmap.Height() - 1);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(bitmap.ScanLine(y), block + (2 - y) * TBitmap::RowStride(5)) << y;
    // All 48 bytes are checked, the fill at the end of each row included.
    const std::size_t size = TBitmap::RowStride(5) * 3;
    EXPECT_TRUE(std::all_of(block, block + size, [](std::uint8_t byte) { return byte == 0; }));
}

TEST(Bitmap, PixelsReadBlueGreenRedBytesAsRedInTheLowByte)
{
    TBitmap bitmap;
    Size24(bitmap, 4, 2);
    std::uint8_t* pixel = bitmap.ScanLine(1) + 3 * 2;
    pixel[0] = 30;  // blue
    pixel[1] = 20;  // green
    pixel[2] = 10;  // red
    // Blue 30 is 0x1E in the high place, green 20 is 0x14 and red 10 is 0x0A in the low byte. The
    // pixel above must still be black, which would catch rows counted from the wrong end.
    EXPECT_EQ(bitmap.Canvas()->Pixels(2, 1), 0x001E140Au);
    EXPECT_EQ(bitmap.Canvas()->Pixels(2, 0), 0u);
}

TEST(Bitmap, PixelsOutsideTheBitmapAreInvalid)
{
    TBitmap bitmap;
    Size24(bitmap, 4, 2);
    // The first column and row past each edge, alone and together; (3, 1) below is the last pixel
    // inside.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 2}, {4, 2}, {-1, -1}};
    for (const auto& [x, y] : outside) EXPECT_EQ(bitmap.Canvas()->Pixels(x, y), clInvalidColour) << x << "," << y;
    EXPECT_EQ(bitmap.Canvas()->Pixels(3, 1), 0u);
}

TEST(Bitmap, ResizingKeepsTheTopLeftPixelsAndAddsBlackOnes)
{
    TBitmap bitmap;
    Size24(bitmap, 3, 2);
    Paint(bitmap);
    // Going from 3 to 5 columns changes the stride from 12 to 16 bytes, so old rows can't simply
    // stay where they were in the block.
    bitmap.SetWidth(5);
    bitmap.SetHeight(4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bitmap.Canvas()->Pixels(x, y), x < 3 && y < 2 ? Painted(x, y) : 0u) << x << "," << y;
    bitmap.SetWidth(2);
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Canvas()->Pixels(1, 1), Painted(1, 1));
    // A column cut off by shrinking must read as outside, not as its former colour.
    EXPECT_EQ(bitmap.Canvas()->Pixels(2, 1), clInvalidColour);
}

TEST(Bitmap, RefusesSizesOutOfRangeAndKeepsItsImage)
{
    TBitmap bitmap;
    Size24(bitmap, 3, 2);
    Paint(bitmap);
    EXPECT_THROW(bitmap.SetWidth(-1), EInvalidGraphic);
    EXPECT_THROW(bitmap.SetHeight(32769), EInvalidGraphic);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    // The last pixel of the painted picture shows that neither refused call cut or cleared it.
    EXPECT_EQ(bitmap.Canvas()->Pixels(2, 1), Painted(2, 1));
}

TEST(Bitmap, ScanLineRefusesRowsOutsideTheBitmap)
{
    TBitmap bitmap;
    Size24(bitmap, 3, 2);
    EXPECT_THROW(bitmap.ScanLine(-1), EInvalidGraphic);
    EXPECT_THROW(bitmap.ScanLine(2), EInvalidGraphic);
}

TEST(Bitmap, AssignMakesAnIndependentCopy)
{
    TBitmap source;
    Size24(source, 3, 2);
    Paint(source);
    TBitmap copy;
    copy.Assign(source);
    // The source changes only after the copy is made. With shared memory, the copy's pixel (0, 0)
    // would now have blue 99 instead of 0.
    source.ScanLine(0)[0] = 99;
    source.SetWidth(1);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.Height(), 2);
    EXPECT_EQ(copy.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_NE(copy.ScanLine(0), source.ScanLine(0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(copy.Canvas()->Pixels(x, y), Painted(x, y));
}

TEST(Bitmap, AssignOfAnEmptyBitmapEmptiesTheTarget)
{
    TBitmap target;
    Size24(target, 3, 2);
    const TBitmap empty;
    target.Assign(empty);
    EXPECT_TRUE(target.Empty());
}

TEST(Bitmap, ConversionToThirtyTwoBitsAndBackKeepsThePicture)
{
    TBitmap bitmap;
    Size24(bitmap, 5, 3);
    Paint(bitmap);
    bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
    // ScanLine refuses the 32-bit format, so the picture is read through the canvas meanwhile.
    EXPECT_THROW(bitmap.ScanLine(0), EInvalidGraphic);
    EXPECT_EQ(bitmap.Canvas()->Pixels(4, 2), Painted(4, 2));
    // Back in 24 bits, five pixels take bytes 0 to 14 of a 16-byte row, and byte 15 is the fill
    // checked at the end.
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(bitmap.Canvas()->Pixels(x, y), Painted(x, y));
    // The row fill stays zero, as a saved file expects.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(bitmap.ScanLine(y)[15], 0);
}

TEST(Bitmap, GivingUpTheImageLeavesItEmpty)
{
    TBitmap bitmap;
    Size24(bitmap, 3, 2);
    Paint(bitmap);
    // The checks follow all three calls, so they hold for the whole sequence and don't tell which
    // call empties the bitmap.
    bitmap.Dormant();
    bitmap.FreeImage();
    bitmap.ReleaseHandle();
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Canvas()->Pixels(0, 0), clInvalidColour);
    EXPECT_THROW(bitmap.ScanLine(0), EInvalidGraphic);
}

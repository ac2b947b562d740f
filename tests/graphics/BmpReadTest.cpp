// Loading BMP files: the 24-bit block, the variants Qt decodes, and files that lie.
#include "BmpBuilder.h"
#include "Graphics.h"
#include "ScratchFolder.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The three channels depend on x and y in different ways, so swapped channels, rows or columns
// change the picture. Pixel (0,0) is 0x0A1405 and (1,0) is 0x32140C.
std::uint32_t PatternRgb(int x, int y)
{
    // The masks keep each channel inside its own byte at larger coordinates. At x 7 red would be
    // 290 and becomes 34 instead of spilling into the bits above.
    return static_cast<std::uint32_t>((x * 40 + 10) & 255) << 16 | static_cast<std::uint32_t>((y * 50 + 20) & 255) << 8 |
           static_cast<std::uint32_t>((x * 7 + y * 30 + 5) & 255);
}

// Red equals the index, so no two entries are alike, and entry 0 is 0x00FF28 rather than black,
// which tells a painted index 0 from an unset pixel. A shorter palette is the beginning of a
// longer one. The size must not pass 256, or 255 - i goes negative and spoils the other channels.
std::vector<std::uint32_t> Palette(int size)
{
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < size; ++i)
        palette.push_back(static_cast<std::uint32_t>(i) << 16 | static_cast<std::uint32_t>(255 - i) << 8 |
                          static_cast<std::uint32_t>((i * 7 + 40) & 255));
    return palette;
}

// The height must be positive here, because PackRows gets it as the row count and stores the
// bottom row first. Cases that need a header at odds with its data change the fields afterwards.
BmpSpec Spec24(int width, int height)
{
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.pixels = PackRows(width, height, 24, PatternRgb);
    return spec;
}

// Each channel within tolerance of the expected one.
bool Near(TColor actual, TColor expected, int tolerance)
{
    // Shift 24 takes in the byte above the colour, so stray bits there fail too. Both bytes become
    // int before the subtraction, so a channel darker than expected gives a small negative number
    // and not an unsigned wrap.
    for (int shift : {0, 8, 16, 24})
        if (std::abs(static_cast<int>(actual >> shift & 255) - static_cast<int>(expected >> shift & 255)) > tolerance)
            return false;
    return true;
}

// The ASSERT macros return from this helper only: the first wrong pixel ends the comparison, but
// the calling test goes on with its next statement. The size is checked first, so that no pixel
// outside the bitmap is read.
void ExpectPicture(TBitmap& bitmap, int width, int height, const std::function<TColor(int, int)>& expected,
                   int tolerance = 0)
{
    ASSERT_EQ(bitmap.Width(), width);
    ASSERT_EQ(bitmap.Height(), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_TRUE(Near(bitmap.Canvas()->Pixels(x, y), expected(x, y), tolerance))
                << "pixel " << x << "," << y << ": " << std::hex << bitmap.Canvas()->Pixels(x, y) << " instead of "
                << expected(x, y);
}

TColor PatternColour(int x, int y) { return ColourOfRgb(PatternRgb(x, y)); }

class BmpRead : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so the files of one test are not seen
    // by another. Within one test, writing the same name again replaces the input of the next
    // load.
    ScratchFolder folder;
};

}  // namespace

TEST_F(BmpRead, TwentyFourBitFileIsTheBitmapsMemoryByteForByte)
{
    // Widths 1 to 5 meet each possible row filling: 1, 2, 3, 0 and again 1 byte. The longer
    // headers move the pixel data, which then starts at 14 + headerSize.
    for (std::uint32_t headerSize : {40u, 108u, 124u})
        for (int width = 1; width <= 5; ++width)
            for (int height : {1, 3}) {
                SCOPED_TRACE(testing::Message() << headerSize << "-byte header, " << width << " x " << height);
                BmpSpec spec = Spec24(width, height);
                spec.headerSize = headerSize;
                const Bytes file = BuildBmp(spec);
                TBitmap bitmap;
                bitmap.LoadFromFile(folder.Write("frame.bmp", file));
                EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
                ExpectPicture(bitmap, width, height, PatternColour);
                // For 5 x 3 the stride is 16, so the pixels take 48 bytes and the file with a
                // 40-byte header has 102.
                const std::size_t size = TBitmap::RowStride(width) * static_cast<std::size_t>(height);
                ASSERT_EQ(file.size(), 14 + headerSize + size);
                // The last scan line is the lowest address, because the memory holds the bottom
                // row first as the file does. One memcmp therefore covers all rows with their
                // filling. The size assertion above it keeps the comparison inside the file's
                // bytes.
                EXPECT_EQ(std::memcmp(bitmap.ScanLine(height - 1), file.data() + 14 + headerSize, size), 0);
            }
}

// One bitmap takes two files in turn, the second smaller, at another depth and with a palette, so
// anything kept from the first load shows up in the size, the format or the colours.
TEST_F(BmpRead, LoadReplacesSizeAndDepth)
{
    TBitmap bitmap;
    bitmap.LoadFromFile(folder.Write("big.bmp", BuildBmp(Spec24(5, 3))));
    BmpSpec small;
    small.width = 2;
    small.height = 1;
    small.bitCount = 8;
    small.palette = Palette(4);
    // The two pixels are indices 2 and 3, the last entries of the four-colour palette, so a colour
    // table cut short or read from the wrong place gives other colours.
    small.pixels = PackRows(2, 1, 8, [](int x, int) { return static_cast<std::uint32_t>(x + 2); });
    bitmap.LoadFromFile(folder.Write("small.bmp", BuildBmp(small)));
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
    ExpectPicture(bitmap, 2, 1, [](int x, int) { return ColourOfRgb(Palette(4)[static_cast<std::size_t>(x + 2)]); });
}

namespace {

// One file with what must come out of it. The field order matters, since the variants are built by
// brace initialisation, and tolerance stands last so that exact variants can leave it out.
struct Variant {
    const char* name;
    BmpSpec spec;
    TPixelFormat format;
    // Takes picture coordinates with y 0 at the top, whatever the row order in the file.
    std::function<TColor(int x, int y)> expected;
    // Widening a 5- or 6-bit channel to 8 bits may or may not repeat its top bits in the
    // low ones; either is a right reading.
    int tolerance = 0;
};

// Over the 5 x 3 pictures the sum runs from 0 to 22 before the remainder is taken. Pixel (4,2) is
// index 22 with 256 colours, 6 with 16 and 2 with 10.
int Index(int x, int y, int colours) { return (x * 3 + y * 5) % colours; }

Variant PaletteVariant(const char* name, unsigned bits, int colours, std::uint32_t headerSize = 40, bool topDown = false)
{
    BmpSpec spec;
    spec.headerSize = headerSize;
    spec.width = 5;
    // The sign of the height and the topDown flag given to PackRows must agree. Then the same
    // picture is described either way and the expected colours need no change.
    spec.height = topDown ? -3 : 3;
    spec.bitCount = static_cast<std::uint16_t>(bits);
    spec.palette = Palette(colours);
    // The shift binds tighter than the comparison, so colours is held against the full count of
    // the depth: 10 against 256 sets the field, 256 against 256 leaves it to the builder.
    if (headerSize == 40 && colours != 1 << bits) spec.coloursUsed = static_cast<std::uint32_t>(colours);
    spec.pixels = PackRows(5, 3, bits, [=](int x, int y) { return static_cast<std::uint32_t>(Index(x, y, colours)); }, topDown);
    const TPixelFormat format = bits == 1 ? TPixelFormat::pf1bit : bits == 4 ? TPixelFormat::pf4bit : TPixelFormat::pf8bit;
    // The lambda is called long after this function has returned, so it captures colours by value
    // and builds the palette anew at each call.
    return {name, spec, format, [=](int x, int y) { return ColourOfRgb(Palette(colours)[static_cast<std::size_t>(Index(x, y, colours))]); }};
}

// Every index the depth allows, over a palette of one colour: the indices past it read black,
// before the conversion to 24 bits and after it.
Variant ShortPaletteVariant(const char* name, unsigned bits)
{
    const int indices = 1 << bits;
    // The pixels are packed while the palette still counts as full, and only then is the table cut
    // to one entry, so the stored indices go past its end.
    Variant variant = PaletteVariant(name, bits, indices);
    variant.spec.palette.resize(1);
    variant.spec.coloursUsed = 1;
    // With 1 bit, pixel (0,0) has index 0 and shows the single colour, while (1,0) has index 3 % 2
    // = 1 and must read black.
    variant.expected = [=](int x, int y) { return Index(x, y, indices) == 0 ? ColourOfRgb(Palette(1)[0]) : TColor{0}; };
    return variant;
}

// Five-bit (or six-bit) channels widen to eight bits by repeating their top bits.
std::uint32_t Widen(std::uint32_t value, int bits) { return value << (8 - bits) | value >> (2 * bits - 8); }

Variant SixteenBitVariant(const char* name, bool bitFields)
{
    BmpSpec spec;
    spec.width = 5;
    spec.height = 3;
    spec.bitCount = 16;
    const int greenBits = bitFields ? 6 : 5;
    // Packing and expectation both draw on this lambda, so they cannot drift apart. Green stays
    // within 31 even in the six-bit layout, which lets one set of values serve both forms.
    auto channels = [](int x, int y) {
        return std::array<std::uint32_t, 3>{static_cast<std::uint32_t>(x * 6 + 1) & 31, static_cast<std::uint32_t>(y * 9 + 3) & 31,
                                            static_cast<std::uint32_t>(x * 2 + y * 11) & 31};
    };
    // Compression 3 announces bit fields: the masks put red in bits 11 to 15, green in 5 to 10 and
    // blue in 0 to 4. Without them a 16-bit file means five bits each, with red from bit 10.
    if (bitFields) {
        spec.compression = 3;
        spec.masks = {0xF800, 0x07E0, 0x001F};
    }
    spec.pixels = PackRows(5, 3, 16, [=](int x, int y) {
        const auto [r, g, b] = channels(x, y);
        // Pixel (1,1) has channels 7, 12 and 13, which pack to 0x1D8D as 5-5-5 and to 0x398D as
        // 5-6-5.
        return r << (5 + greenBits) | g << 5 | b;
    });
    // The tolerance of 7 is the most that the three low bits of a widened five-bit channel can
    // differ: 31 becomes 255 with its top bits repeated and 248 without.
    return {name, spec, TPixelFormat::pf16bit, [=](int x, int y) {
                const auto [r, g, b] = channels(x, y);
                return ColourOfRgb(Widen(r, 5) << 16 | Widen(g, greenBits) << 8 | Widen(b, 5));
            }, 7};
}

// The masks describe the layout a plain 32-bit file has anyway, so both forms share the same
// pixels and the same exact expectation. The byte above red is 0, as PatternRgb leaves it empty.
Variant ThirtyTwoBitVariant(const char* name, bool bitFields)
{
    BmpSpec spec;
    spec.width = 5;
    spec.height = 3;
    spec.bitCount = 32;
    if (bitFields) {
        spec.compression = 3;
        spec.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    }
    spec.pixels = PackRows(5, 3, 32, PatternRgb);
    return {name, spec, TPixelFormat::pf32bit, PatternColour};
}

// The depth is BmpSpec's default of 24. As in the palette variants, a negative height goes with
// rows packed from the top.
Variant TwentyFourBitVariant(const char* name, std::uint32_t headerSize, bool topDown)
{
    BmpSpec spec;
    spec.headerSize = headerSize;
    spec.width = 5;
    spec.height = topDown ? -3 : 3;
    spec.pixels = PackRows(5, 3, 24, PatternRgb, topDown);
    return {name, spec, TPixelFormat::pf24bit, PatternColour};
}

// 6 x 3, bottom row first: a run, an absolute run, a row end, a run, a jump to the next row,
// a run and the end of the bitmap. Pixels the codes skip keep palette entry 0.
Variant Rle8Variant()
{
    BmpSpec spec;
    spec.width = 6;
    spec.height = 3;
    spec.bitCount = 8;
    spec.compression = 1;
    spec.palette = Palette(8);
    // A count of 0 opens an escape. The absolute run of three bytes carries one more 0 to reach an
    // even length, and the 0, 0 after that is the row end. The jump starts at x 2, so two to the
    // right lands on x 4 of the top row.
    spec.pixels = {3, 1, 0, 3, 2, 3, 4, 0, 0, 0,  // bottom row: 1 1 1 2 3 4, row end
                   2, 5, 0, 2, 2, 1,              // middle row: 5 5, then two right and one up
                   2, 6, 0, 1};                   // top row from x 4: 6 6, end of bitmap
    // Row 0 here is the top of the picture, so the table reads in the opposite order to the codes
    // above.
    const int indices[3][6] = {{0, 0, 0, 0, 6, 6}, {5, 5, 0, 0, 0, 0}, {1, 1, 1, 2, 3, 4}};
    return {"RLE8", spec, TPixelFormat::pf8bit, [=](int x, int y) { return ColourOfRgb(Palette(8)[static_cast<std::size_t>(indices[y][x])]); }};
}

// 7 x 2: a run of two alternating colours, an absolute run of three, a row end, a run, the end.
Variant Rle4Variant()
{
    BmpSpec spec;
    spec.width = 7;
    spec.height = 2;
    spec.bitCount = 4;
    spec.compression = 2;
    spec.palette = Palette(16);
    // The absolute run holds three half-byte indices in 0x34 and 0x50, the last half being unused.
    // Two bytes are already an even length, so no filler comes before the row end. The run 3, 0x67
    // stops after 6 7 6.
    spec.pixels = {4, 0x12, 0, 3, 0x34, 0x50, 0, 0,  // bottom row: 1 2 1 2 3 4 5
                   3, 0x67, 0, 1};                    // top row: 6 7 6, end of bitmap
    const int indices[2][7] = {{6, 7, 6, 0, 0, 0, 0}, {1, 2, 1, 2, 3, 4, 5}};
    return {"RLE4", spec, TPixelFormat::pf4bit, [=](int x, int y) { return ColourOfRgb(Palette(16)[static_cast<std::size_t>(indices[y][x])]); }};
}

// Index 1 falls where x + y divides by three, so pixel (0,0) shows the second colour. Trying both
// a dark and a light first entry catches a reader that takes index 0 for black. Eleven pixels end
// inside a byte, so the spare bits must not become pixels.
Variant MonochromeVariant(const char* name, std::uint32_t zero, std::uint32_t one)
{
    BmpSpec spec;
    spec.width = 11;
    spec.height = 3;
    spec.bitCount = 1;
    spec.palette = {zero, one};
    spec.pixels = PackRows(11, 3, 1, [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 3 == 0); });
    return {name, spec, TPixelFormat::pf1bit, [=](int x, int y) { return ColourOfRgb((x + y) % 3 == 0 ? one : zero); }};
}

// The core header has no field for a colour count, so its palette variant carries all 256 entries.
std::vector<Variant> Variants()
{
    return {
        MonochromeVariant("1-bit, dark colour first", 0x102030, 0xF0E0D0),
        MonochromeVariant("1-bit, light colour first", 0xFFFFFF, 0x000000),
        PaletteVariant("4-bit palette", 4, 16),
        PaletteVariant("8-bit palette", 8, 256),
        PaletteVariant("8-bit palette of 10 colours", 8, 10),
        PaletteVariant("8-bit palette, rows top-down", 8, 256, 40, true),
        PaletteVariant("8-bit palette, V5 header", 8, 256, 124),
        PaletteVariant("8-bit palette, core header", 8, 256, 12),
        ShortPaletteVariant("1-bit, pixels past a palette of one colour", 1),
        ShortPaletteVariant("8-bit, pixels past a palette of one colour", 8),
        Rle8Variant(),
        Rle4Variant(),
        SixteenBitVariant("16-bit 5-5-5", false),
        SixteenBitVariant("16-bit 5-6-5 bit fields", true),
        ThirtyTwoBitVariant("32-bit", false),
        ThirtyTwoBitVariant("32-bit bit fields", true),
        TwentyFourBitVariant("24-bit, rows top-down", 40, true),
        TwentyFourBitVariant("24-bit, core header", 12, false),
    };
}

}  // namespace

TEST_F(BmpRead, OtherVariantsKeepTheirDepthUntilConvertedToTwentyFourBits)
{
    for (const Variant& variant : Variants()) {
        SCOPED_TRACE(variant.name);
        const int width = variant.spec.width;
        // Top-down variants carry a negative height, while the bitmap reports the number of rows.
        const int height = std::abs(variant.spec.height);
        TBitmap bitmap;
        bitmap.LoadFromFile(folder.Write("variant.bmp", BuildBmp(variant.spec)));
        EXPECT_EQ(bitmap.PixelFormat(), variant.format);
        ExpectPicture(bitmap, width, height, variant.expected, variant.tolerance);
        const TColor topLeft = bitmap.Canvas()->Pixels(0, 0);
        // The colours are noted row by row before the conversion and compared with no tolerance
        // after it. Even a 16-bit picture, whose first reading may be off by a few units, must
        // then keep exactly what it first showed.
        std::vector<TColor> before;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) before.push_back(bitmap.Canvas()->Pixels(x, y));

        bitmap.SetPixelFormat(TPixelFormat::pf24bit);
        EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
        ExpectPicture(bitmap, width, height, [&](int x, int y) { return before[static_cast<std::size_t>(y * width + x)]; });
        const std::uint8_t* row = bitmap.ScanLine(0);
        // A 24-bit row stores blue, green, red, whereas TColor has red in its lowest byte, so byte
        // 2 goes to the bottom and byte 0 to bits 16 to 23.
        EXPECT_EQ(static_cast<TColor>(row[2]) | static_cast<TColor>(row[1]) << 8 | static_cast<TColor>(row[0]) << 16, topLeft);
    }
}

TEST_F(BmpRead, AssignCopiesAPaletteImageAtItsOwnDepth)
{
    const Variant variant = PaletteVariant("8-bit", 8, 256);
    TBitmap source;
    source.LoadFromFile(folder.Write("palette.bmp", BuildBmp(variant.spec)));
    TBitmap copy;
    copy.Assign(source);
    // This comes before the checks, so the copy has to show its format, palette and pixels without
    // leaning on the source.
    source.FreeImage();
    EXPECT_EQ(copy.PixelFormat(), TPixelFormat::pf8bit);
    ExpectPicture(copy, 5, 3, variant.expected);
}

namespace {

struct BadFile {
    // Also serves as the file's name, so it must not contain a slash.
    const char* name;
    Bytes bytes;
    const char* fault;
};

// Works on its own copy. The size must not exceed the present one, since resize would then append
// zeros instead of cutting.
Bytes Cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Changes a copy and does not pack the pixels again. A new width or depth therefore contradicts
// the stored data, which is what the cases rely on.
BmpSpec With(BmpSpec spec, const std::function<void(BmpSpec&)>& change)
{
    change(spec);
    return spec;
}

std::vector<BadFile> BadFiles()
{
    // This file has 78 bytes: 14 and 40 for the headers, then two rows of 12. A cut at 10 falls in
    // the file header and one at 30 in the bitmap header.
    const BmpSpec good = Spec24(4, 2);
    BmpSpec palette;
    palette.width = 4;
    palette.height = 2;
    palette.bitCount = 8;
    // The full table takes 1024 bytes and ends at 1078. A data offset of 54 thus lies inside it,
    // and a cut at 154 leaves 25 entries.
    palette.palette = Palette(256);
    palette.pixels = PackRows(4, 2, 8, [](int x, int) { return static_cast<std::uint32_t>(x); });
    BmpSpec rle = Rle8Variant().spec;
    const std::size_t goodSize = BuildBmp(good).size();
    // Where a cut should be noticed by a later check, the declared file size is set to 0, as the
    // kept size field has a message of its own. The limit of 32768 itself is allowed, so the
    // square of that size is expected to fail for want of pixels. The lowest height has no
    // positive counterpart in 32 bits, yet the message must give 2147483648.
    return {
        {"empty", {}, "not a BMP file"},
        {"PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1}, "not a BMP file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, "not a BMP file"},
        {"cut in the file header", Cut(BuildBmp(good), 10), "truncated file header"},
        {"cut in the bitmap header", Cut(BuildBmp(good), 30), "truncated bitmap header"},
        {"cut in the pixels, size field kept", Cut(BuildBmp(good), goodSize - 1), "truncated: the header gives"},
        {"cut in the pixels, no size field", Cut(BuildBmp(With(good, [](BmpSpec& s) { s.declaredFileSize = 0; s.imageSize = 0; })), goodSize - 1),
         "truncated pixel data"},
        {"cut in the colour table", Cut(BuildBmp(With(palette, [](BmpSpec& s) { s.declaredFileSize = 0; })), 54 + 100),
         "truncated colour table"},
        {"data offset beyond the file", BuildBmp(With(good, [](BmpSpec& s) { s.dataOffset = 100000; })), "beyond the end of the file"},
        {"data offset inside the header", BuildBmp(With(good, [](BmpSpec& s) { s.dataOffset = 20; })), "inside the headers"},
        {"data offset inside the colour table", BuildBmp(With(palette, [](BmpSpec& s) { s.dataOffset = 54; })), "inside the headers"},
        {"image size beyond the file", BuildBmp(With(good, [](BmpSpec& s) { s.imageSize = 1000000; })), "bytes of pixel data"},
        {"unknown header size", BuildBmp(With(good, [](BmpSpec& s) { s.headerSize = 50; })), "unsupported header size 50"},
        {"width 0", BuildBmp(With(good, [](BmpSpec& s) { s.width = 0; })), "width 0"},
        {"negative width", BuildBmp(With(good, [](BmpSpec& s) { s.width = -4; })), "negative width -4"},
        {"height 0", BuildBmp(With(good, [](BmpSpec& s) { s.height = 0; })), "height 0"},
        {"core header width 0", BuildBmp(With(good, [](BmpSpec& s) { s.headerSize = 12; s.width = 0; })), "width 0"},
        {"width beyond 32768", BuildBmp(With(good, [](BmpSpec& s) { s.width = 32769; })), "width 32769 beyond 32768"},
        {"top-down height beyond 32768", BuildBmp(With(good, [](BmpSpec& s) { s.height = -32769; })), "height 32769 beyond 32768"},
        {"lowest height", BuildBmp(With(good, [](BmpSpec& s) { s.height = INT32_MIN; })), "height 2147483648 beyond"},
        {"32768 x 32768 in a small file", BuildBmp(With(good, [](BmpSpec& s) { s.width = 32768; s.height = 32768; })),
         "truncated pixel data"},
        {"negative height with RLE", BuildBmp(With(rle, [](BmpSpec& s) { s.height = -3; })), "negative height with RLE"},
        {"RLE claiming more pixels than its data paints", BuildBmp(With(rle, [](BmpSpec& s) { s.width = 32768; s.height = 32768; s.pixels = {0, 1}; })),
         "cannot come from 2 bytes of RLE data"},
        {"two planes", BuildBmp(With(good, [](BmpSpec& s) { s.planes = 2; })), "2 planes"},
        {"bit count 7", BuildBmp(With(good, [](BmpSpec& s) { s.bitCount = 7; })), "unsupported bit count 7"},
        {"RLE8 at 24 bits", BuildBmp(With(good, [](BmpSpec& s) { s.compression = 1; })), "compression 1 with 24 bits"},
        {"JPEG compression", BuildBmp(With(good, [](BmpSpec& s) { s.compression = 4; })), "compression 4"},
        {"more colours than 8 bits index", BuildBmp(With(palette, [](BmpSpec& s) { s.coloursUsed = 300; })), "300 colours for 8 bits"},
    };
}

}  // namespace

TEST_F(BmpRead, BadFilesRaiseAnErrorNamingTheFileAndTheFaultAndChangeNothing)
{
    TBitmap before;
    before.LoadFromFile(folder.Write("before.bmp", BuildBmp(Spec24(3, 2))));
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        const std::string file = folder.Write(std::string(bad.name) + ".bmp", bad.bytes);
        // Each bad file meets a fresh copy of the 3 x 2 picture, so damage done by one case cannot
        // carry over into the next.
        TBitmap bitmap;
        bitmap.Assign(before);
        try {
            bitmap.LoadFromFile(file);
            // ADD_FAILURE does not stop the test, so the picture is still checked below. An
            // exception of another type is not caught here and ends the test as failed.
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& error) {
            EXPECT_NE(error.Message().find(file), std::string::npos) << error.Message();
            EXPECT_NE(error.Message().find(bad.fault), std::string::npos) << error.Message();
        }
        EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
        ExpectPicture(bitmap, 3, 2, PatternColour);
    }
}

TEST_F(BmpRead, FilesThatCannotBeOpenedRaiseAnOpenError)
{
    // On Linux a folder can be opened for reading and fails only at the read, yet it must be
    // reported as an open error like the missing file.
    std::filesystem::create_directory(folder.path() / "folder.bmp");
    const std::pair<std::string, const char*> cases[] = {
        {(folder.path() / "missing.bmp").string(), "No such file"},
        {(folder.path() / "folder.bmp").string(), "Is a directory"},
    };
    for (const auto& [file, fault] : cases) {
        TBitmap bitmap;
        bitmap.LoadFromFile(folder.Write("before.bmp", BuildBmp(Spec24(3, 2))));
        try {
            bitmap.LoadFromFile(file);
            ADD_FAILURE() << "no error for " << file;
        } catch (const EFOpenError& error) {
            EXPECT_NE(error.Message().find(file), std::string::npos) << error.Message();
            EXPECT_NE(error.Message().find(fault), std::string::npos) << error.Message();
        }
        // The picture loaded just before must survive the failed load.
        ExpectPicture(bitmap, 3, 2, PatternColour);
    }
}

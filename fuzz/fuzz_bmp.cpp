// Arbitrary bytes as a BMP file. Loading ends in a bitmap or in one of the layer's exceptions;
// a loaded bitmap converts to 24 bits without changing a pixel, and its pixels read back
// inside its bounds and as clInvalidColour outside them.
#include "Graphics.h"
#include "MemoryFile.h"
#include "Require.h"
#include "SysUtils.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// The corners, the centre and the points just outside each edge.
std::array<std::pair<int, int>, 9> SamplePoints(int width, int height)
{
    return {{{0, 0},
             {width - 1, 0},
             {0, height - 1},
             {width - 1, height - 1},
             {width / 2, height / 2},
             {-1, 0},
             {0, -1},
             {width, height - 1},
             {width - 1, height}}};
}

bool Inside(std::pair<int, int> point, int width, int height)
{
    return point.first >= 0 && point.second >= 0 && point.first < width && point.second < height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile file;
    file.Fill({data, size});

    TBitmap bitmap;
    try {
        bitmap.LoadFromFile(file.Path());
    } catch (const Exception&) {
        Require(bitmap.Empty(), "a failed load leaves the bitmap as it was");
        return 0;
    }
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    Require(!bitmap.Empty(), "a loaded bitmap has pixels");

    const auto points = SamplePoints(width, height);
    std::array<TColor, points.size()> before{};
    for (std::size_t i = 0; i < points.size(); ++i)
        before[i] = bitmap.Canvas()->Pixels(points[i].first, points[i].second);

    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    Require(bitmap.PixelFormat() == TPixelFormat::pf24bit, "the conversion gives 24 bits");
    Require(bitmap.Width() == width && bitmap.Height() == height, "the conversion keeps the size");
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TColor after = bitmap.Canvas()->Pixels(points[i].first, points[i].second);
        Require(after == before[i], "the conversion keeps every pixel's colour");
        if (Inside(points[i], width, height))
            Require(after <= 0xFFFFFF, "a pixel inside the bitmap is a colour");
        else
            Require(after == clInvalidColour, "a pixel outside the bitmap is clInvalidColour");
    }
    return 0;
}

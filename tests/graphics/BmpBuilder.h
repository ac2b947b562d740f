#pragma once
// The tests' own BMP writer: any header form, depth and compression, and headers that lie,
// so that the reader can be fed exactly the files a case needs.
#include "Graphics.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Files.h"

struct BmpSpec {
    std::uint32_t headerSize = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;  // negative: rows stored top-down
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> palette;      // 0x00RRGGBB
    std::vector<std::uint32_t> masks;        // red, green, blue, for bit fields
    Bytes pixels;                            // the pixel data as stored
    std::optional<std::uint32_t> dataOffset;        // default: right after the colour table
    std::optional<std::uint32_t> declaredFileSize;  // default: the real size
    std::optional<std::uint32_t> imageSize;         // default: pixels.size()
    std::optional<std::uint32_t> coloursUsed;       // default: palette.size()
};

Bytes BuildBmp(const BmpSpec& spec);

// Rows in file order (bottom row first unless topDown), each value packed at bits per pixel
// and each row filled to four bytes with zeros. For 24 bits the value is 0x00RRGGBB.
Bytes PackRows(int width, int height, unsigned bits, const std::function<std::uint32_t(int x, int y)>& value,
               bool topDown = false);

// 0x00RRGGBB to the bitmap's 0x00BBGGRR.
TColor ColourOfRgb(std::uint32_t rgb);

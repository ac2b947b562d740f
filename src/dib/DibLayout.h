#pragma once
// The memory of a 24-bit frame as every layer keeps it: the rows of an uncompressed 24-bit BMP
// file, bottom row first, three bytes a pixel in the order blue, green, red, each row filled to
// a multiple of four bytes. Frames are decoded straight into a bitmap's memory, so the layers
// must agree on it to the byte.
#include <cstddef>

namespace dib {

// Bytes in one 24-bit row: width * 3 rounded up to a multiple of 4.
constexpr std::size_t RowStride(int width) { return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4; }

// Bytes in the whole pixel block of width x height.
constexpr std::size_t PixelBytes(int width, int height) { return RowStride(width) * static_cast<std::size_t>(height); }

}  // namespace dib

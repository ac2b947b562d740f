/*
 * Builds a complete 24-bit BMP in memory, headers first and then the pixel rows, and saves it with
 * a single write. Put appends the header numbers low byte first by shifting, so the file's layout
 * doesn't depend on the machine's own byte order.
 */
#include "TestBitmaps.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

void Put(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

void WriteBmp(const std::string& path, int width, int height, const std::function<Rgb(int x, int y)>& colourAt)
{
    // Rows are filled up to a multiple of four bytes: a width of 5 has 15 colour bytes and a
    // stride of 16.
    const auto stride = static_cast<std::uint32_t>((width * 3 + 3) / 4 * 4);
    const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> bytes{'B', 'M'};
    Put(bytes, 54 + pixelBytes, 4);
    Put(bytes, 0, 4);
    // The pixels start right after the 14-byte file header and the 40-byte info header.
    Put(bytes, 54, 4);
    Put(bytes, 40, 4);
    Put(bytes, static_cast<std::uint32_t>(width), 4);
    Put(bytes, static_cast<std::uint32_t>(height), 4);
    Put(bytes, 1, 2);
    Put(bytes, 24, 2);
    Put(bytes, 0, 4);
    Put(bytes, pixelBytes, 4);
    Put(bytes, 2835, 4);
    Put(bytes, 2835, 4);
    Put(bytes, 0, 4);
    Put(bytes, 0, 4);
    for (int y = height - 1; y >= 0; --y) {  // bottom row first
        const std::size_t rowStart = bytes.size();
        for (int x = 0; x < width; ++x) {
            const Rgb colour = colourAt(x, y);
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(colour.blue), static_cast<std::uint8_t>(colour.green),
                                       static_cast<std::uint8_t>(colour.red)});
        }
        bytes.resize(rowStart + stride, 0);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open is reported here too, since writing to an unopened stream puts it in a failed
    // state.
    if (!out) throw std::runtime_error("cannot write " + path);
}

/*
 * Turns a BmpSpec into the bytes of a BMP file, and packs pixel values into the rows such a file
 * holds. PackRows makes the bytes a caller puts in the spec's pixels; BuildBmp then collects the
 * info header, masks and palette first, because the file header before them needs their size.
 * Values set in the spec go in unchecked, so a header can contradict its data.
 */
#include "BmpBuilder.h"

#include <algorithm>

namespace {

void Put16(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

Bytes BuildBmp(const BmpSpec& spec)
{
    // The 12-byte header has 16-bit sizes and no fields for compression, image size or colour
    // count, so those settings and the masks are ignored with it.
    const bool core = spec.headerSize == 12;
    Bytes info;
    Put32(info, spec.headerSize);
    if (core) {
        Put16(info, static_cast<std::uint32_t>(spec.width));
        Put16(info, static_cast<std::uint32_t>(spec.height));
        Put16(info, spec.planes);
        Put16(info, spec.bitCount);
    } else {
        Put32(info, static_cast<std::uint32_t>(spec.width));
        Put32(info, static_cast<std::uint32_t>(spec.height));
        Put16(info, spec.planes);
        Put16(info, spec.bitCount);
        Put32(info, spec.compression);
        Put32(info, spec.imageSize.value_or(static_cast<std::uint32_t>(spec.pixels.size())));
        Put32(info, 2835);
        Put32(info, 2835);
        Put32(info, spec.coloursUsed.value_or(static_cast<std::uint32_t>(spec.palette.size())));
        Put32(info, 0);
        // Masks sit at the same place inside a V4 or V5 header as after a 40-byte one.
        for (std::uint32_t mask : spec.masks) Put32(info, mask);
        // This only ever lengthens the header: three masks after 40 bytes make 52, which stay for
        // a header size of 40 and are filled with zeros to 108 for a size of 108.
        info.resize(std::max<std::size_t>(info.size(), spec.headerSize), 0);
    }
    for (std::uint32_t colour : spec.palette) {
        info.push_back(static_cast<std::uint8_t>(colour));
        info.push_back(static_cast<std::uint8_t>(colour >> 8));
        info.push_back(static_cast<std::uint8_t>(colour >> 16));
        // Palette entries take three bytes after a 12-byte header and four after the others.
        if (!core) info.push_back(0);
    }

    // With a 40-byte header and 24 colours the pixels start at 14 + 40 + 96 = 150.
    const std::uint32_t offset = spec.dataOffset.value_or(static_cast<std::uint32_t>(14 + info.size()));
    Bytes file{'B', 'M'};
    Put32(file, spec.declaredFileSize.value_or(static_cast<std::uint32_t>(14 + info.size() + spec.pixels.size())));
    Put32(file, 0);
    Put32(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), spec.pixels.begin(), spec.pixels.end());
    return file;
}

Bytes PackRows(int width, int height, unsigned bits, const std::function<std::uint32_t(int x, int y)>& value,
               bool topDown)
{
    // Rounds up to whole 32-bit units: 7 pixels of 24 bits are 168 bits, which take 24 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    Bytes out;
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        Bytes line(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            // Below 8 bits the leftmost pixel takes the highest bits: at 4 bits, pixel 0 is
            // shifted by 4 and pixel 1 by 0. A value too large for its bits would spill into its
            // left neighbour.
            const std::size_t bit = static_cast<std::size_t>(x) * bits;
            if (bits < 8)
                line[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bits - bit % 8));
            else
                for (unsigned byte = 0; byte < bits / 8; ++byte)
                    line[bit / 8 + byte] = static_cast<std::uint8_t>(v >> (8 * byte));
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// Swaps red and blue, so 0x0A141E becomes 0x1E140A.
TColor ColourOfRgb(std::uint32_t rgb)
{
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

#pragma once
// The pixels behind a TBitmap. A 24-bit image lives in a device-independent block laid out
// exactly like the pixel data of an uncompressed 24-bit BMP (bottom row first, blue, green,
// red, rows filled to four bytes), so files and video frames move in and out of it as one
// block. Every other depth stays in the QImage that Qt's reader made, with its own palette.
#include "Graphics.h"

#include <QImage>

#include <cstdlib>

struct FreeDeleter {
    void operator()(void* memory) const noexcept { std::free(memory); }
};
// malloc/calloc rather than new[]: a big zeroed block comes straight from fresh pages, and a
// block about to be overwritten by a file read is not cleared first.
using PixelBlock = std::unique_ptr<std::uint8_t[], FreeDeleter>;

// No bitmap dimension goes beyond this; it also keeps every size product within 64 bits.
constexpr int kMaxBitmapDimension = 32768;

struct TBitmap::Image {
    TPixelFormat format = TPixelFormat::pfDevice;
    int width = 0;
    int height = 0;
    PixelBlock dib;  // pf24bit only: RowStride(width) * height bytes
    QImage picture;  // every other format

    bool IsDib() const { return format == TPixelFormat::pf24bit; }
    std::size_t DibSize() const { return RowStride(width) * static_cast<std::size_t>(height); }
    // Row y counted from the top; the block holds the bottom row first.
    std::uint8_t* DibRow(int y) const
    {
        return dib.get() + RowStride(width) * static_cast<std::size_t>(height - 1 - y);
    }
};

// A block of size bytes, cleared or left as it comes; raises std::bad_alloc when memory runs out.
PixelBlock AllocateZeroedBlock(std::size_t size);
PixelBlock AllocateBlock(std::size_t size);

// The picture's pixels in the 24-bit block form, whatever the picture's depth.
void FillDibFromPicture(TBitmap::Image& image, const QImage& picture);
// A top-down Qt copy of a 24-bit image.
QImage PictureFromDib(const TBitmap::Image& image);

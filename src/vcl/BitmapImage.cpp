// Moving pixels between the 24-bit block and Qt's pictures.
#include "BitmapImage.h"

#include <malloc.h>

#include <cstring>
#include <new>

namespace {

// A frame's block is given up and another of the same size taken on every playback tick.
// Left to itself the C library maps each big block afresh and unmaps it when freed, so every
// tick pays for mapping, first-touch faults and unmapping a few tens of megabytes, which costs
// more than reading the file. Keeping blocks up to the largest mapping threshold the library
// allows in its heap, and not trimming the heap below what a few frames need, lets the next
// frame reuse the pages the last one gave up.
constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
constexpr int kHeapKeptFree = 4 * kLargestHeapBlock;

void KeepFrameBlocksInHeap()
{
    [[maybe_unused]] static const bool kept =
        ::mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 1 && ::mallopt(M_TRIM_THRESHOLD, kHeapKeptFree) == 1;
}

}  // namespace

PixelBlock AllocateZeroedBlock(std::size_t size)
{
    if (size == 0) return PixelBlock();
    KeepFrameBlocksInHeap();
    PixelBlock block(static_cast<std::uint8_t*>(std::calloc(size, 1)));
    if (!block) throw std::bad_alloc();
    return block;
}

PixelBlock AllocateBlock(std::size_t size)
{
    if (size == 0) return PixelBlock();
    KeepFrameBlocksInHeap();
    PixelBlock block(static_cast<std::uint8_t*>(std::malloc(size)));
    if (!block) throw std::bad_alloc();
    return block;
}

void FillDibFromPicture(TBitmap::Image& image, const QImage& picture)
{
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    // Cleared, so that the fill bytes at the row ends are zero as a saved file expects.
    image.dib = AllocateZeroedBlock(image.DibSize());
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y) std::memcpy(image.DibRow(y), bgr.constScanLine(y), rowBytes);
}

// A view of the block sees the top row last; mirroring it gives Qt's top-down copy in one pass.
QImage PictureFromDib(const TBitmap::Image& image)
{
    const QImage bottomUp(image.dib.get(), image.width, image.height,
                          static_cast<qsizetype>(TBitmap::RowStride(image.width)), QImage::Format_BGR888);
    return bottomUp.mirrored(false, true);
}

// Moving pixels between the 24-bit block and Qt's pictures.
#include "BitmapImage.h"

#include <cstring>
#include <new>

PixelBlock AllocateZeroedBlock(std::size_t size)
{
    if (size == 0) return PixelBlock();
    PixelBlock block(static_cast<std::uint8_t*>(std::calloc(size, 1)));
    if (!block) throw std::bad_alloc();
    return block;
}

PixelBlock AllocateBlock(std::size_t size)
{
    if (size == 0) return PixelBlock();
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

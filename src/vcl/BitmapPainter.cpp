// A 4K frame converted for the screen on every paint would cost most of a frame period, while
// a window shows only a part of it; so only the exposed part is drawn. Qt has no fast path for
// 24-bit rows: it would take each pixel through its general blending code. Turning the exposed
// part into the screen's 32-bit form in one pass of our own lets Qt draw it as a block copy.
#include "BitmapPainter.h"

#include "BitmapImage.h"

#include <QtEndian>

#include <cstring>

namespace {

// One opaque 32-bit pixel from the three bytes blue, green, red at source.
QRgb PixelAt(const std::uint8_t* source) { return qRgb(source[2], source[1], source[0]); }

// The same from a four-byte load, which the compiler turns into one move; the fourth byte
// belongs to the next pixel, so this is only for pixels that have one after them.
QRgb PixelFollowedByAnother(const std::uint8_t* source)
{
    std::uint32_t bytes;
    std::memcpy(&bytes, source, sizeof bytes);
    return 0xFF000000u | (qFromLittleEndian(bytes) & 0x00FFFFFFu);
}

// The part of the 24-bit block inside area, top row first, as opaque 32-bit pixels.
QImage ExposedPartAsRgb32(const TBitmap::Image& image, const QRect& area)
{
    QImage part(area.size(), QImage::Format_RGB32);
    uchar* const partBits = part.bits();
    const auto partStride = static_cast<std::size_t>(part.bytesPerLine());
    const int width = area.width();
    for (int y = 0; y < area.height(); ++y) {
        const std::uint8_t* source = image.DibRow(area.top() + y) + static_cast<std::size_t>(area.left()) * 3;
        auto* const target = reinterpret_cast<QRgb*>(partBits + partStride * static_cast<std::size_t>(y));
        for (int x = 0; x < width - 1; ++x) target[x] = PixelFollowedByAnother(source + 3 * x);
        target[width - 1] = PixelAt(source + 3 * (width - 1));
    }
    return part;
}

}  // namespace

void PaintBitmap(QPainter& painter, const TBitmap& bitmap, const QRect& exposed)
{
    const TBitmap::Image& image = *bitmap.image();
    const QRect area = exposed & QRect(0, 0, image.width, image.height);
    if (area.isEmpty()) return;
    // On a scaled window each window pixel shows one whole picture pixel, never a blend of two:
    // the pointer reads the picture pixel by PixelAxis, which is how Qt places them unsmoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Copying the exposed part first keeps Qt from converting the whole picture.
    painter.drawImage(area.topLeft(), image.IsDib() ? ExposedPartAsRgb32(image, area) : image.picture.copy(area));
}

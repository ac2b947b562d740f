// A 4K frame converted for the screen on every paint would cost most of a frame period, while
// a window shows only a part of it; so only the exposed part is drawn, and the 24-bit memory
// is handed to Qt row by row through views that copy nothing.
#include "BitmapPainter.h"

#include "BitmapImage.h"

void PaintBitmap(QPainter& painter, const TBitmap& bitmap, const QRect& exposed)
{
    const TBitmap::Image& image = *bitmap.image();
    const QRect area = exposed & QRect(0, 0, image.width, image.height);
    if (area.isEmpty()) return;
    if (!image.IsDib()) {
        // Copying the exposed part first keeps Qt from converting the whole picture.
        painter.drawImage(area.topLeft(), image.picture.copy(area));
        return;
    }
    // The rows lie bottom-up, so no single view can show them top-down; one row per view.
    const auto stride = static_cast<qsizetype>(TBitmap::RowStride(image.width));
    const QRect rowSource(area.left(), 0, area.width(), 1);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QImage row(static_cast<const uchar*>(image.DibRow(y)), image.width, 1, stride, QImage::Format_BGR888);
        painter.drawImage(QPoint(area.left(), y), row, rowSource);
    }
}

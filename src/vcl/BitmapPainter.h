#pragma once
// Drawing a bitmap for an image control.
#include "Graphics.h"

#include <QPainter>
#include <QRect>

#include <cmath>

// One direction of a view on the window's own pixels when Qt scales the window: scale window
// pixels to a view pixel, the view's edge at origin, in window pixels from the window's edge.
// Qt rounds the edges of widgets and of the pixels of a picture drawn unsmoothed to the nearest
// window pixel, so a window pixel shows the view pixel its centre lies in, a centre on the edge
// between two belonging to the first.
struct PixelAxis {
    double scale;
    double origin;

    int ViewPixel(int windowPixel) const
    {
        return static_cast<int>(std::ceil((windowPixel + 0.5 - origin) / scale)) - 1;
    }
};

// Draws the bitmap at its natural size with its top-left corner at (0, 0), only the part that
// lies inside exposed, straight from the bitmap's memory; on a scaled window, with each window
// pixel showing one whole picture pixel, as PixelAxis says.
void PaintBitmap(QPainter& painter, const TBitmap& bitmap, const QRect& exposed);

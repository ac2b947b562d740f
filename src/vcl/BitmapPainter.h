#pragma once
// Drawing a bitmap for an image control.
#include "Graphics.h"

#include <QPainter>
#include <QRect>

// Draws the bitmap at its natural size with its top-left corner at (0, 0), only the part that
// lies inside exposed, straight from the bitmap's memory.
void PaintBitmap(QPainter& painter, const TBitmap& bitmap, const QRect& exposed);

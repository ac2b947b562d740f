#pragma once
// Where a pie's marks go: each just outside the rim, towards the middle of its slice, clear of
// the pie, of each other and of the chart's edges. Slices of no size, or small ones side by
// side, ask for the same place or nearly; their marks then move apart along the rim, keeping
// the slices' order around it.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <vector>

struct PieShape {
    QPointF centre;
    double radius;
};

// A mark, and where its slice's middle is: degrees clockwise from 12 o'clock.
struct MarkWish {
    double angle;
    QSizeF size;
};

// The mark's places, in the order of the wishes, inside bounds where they fit.
std::vector<QRectF> PlaceMarks(const PieShape& pie, const std::vector<MarkWish>& marks, const QRectF& bounds);

// The point of the rim in that direction.
QPointF RimPoint(const PieShape& pie, double angle);

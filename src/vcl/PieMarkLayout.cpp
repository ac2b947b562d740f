#include "PieMarkLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Between the rim and a mark, as a share of the radius, and at least this many pixels.
constexpr double kGapShare = 0.15, kLeastGap = 4;
// Marks closer than this count as touching: the width of a blank or so.
constexpr double kSpacing = 4;
// How far marks that touch move apart at each step, in degrees; three marks can spread over
// the whole rim in far fewer steps than allowed.
constexpr double kStep = 1;
constexpr int kSteps = 720;

QPointF Direction(double angle)
{
    const double radians = angle * std::numbers::pi / 180;
    return {std::sin(radians), -std::cos(radians)};
}

QRectF Inside(QRectF place, const QRectF& bounds)
{
    place.moveLeft(std::max(bounds.left(), std::min(place.left(), bounds.right() - place.width())));
    place.moveTop(std::max(bounds.top(), std::min(place.top(), bounds.bottom() - place.height())));
    return place;
}

// Its nearest side just clear of the rim: the centre as far out as the mark's half-extent in
// that direction.
QRectF PlaceAt(const PieShape& pie, double angle, const QSizeF& size, const QRectF& bounds)
{
    const QPointF out = Direction(angle);
    const double halfExtent = std::abs(out.x()) * size.width() / 2 + std::abs(out.y()) * size.height() / 2;
    const double gap = std::max(kLeastGap, pie.radius * kGapShare);
    const QPointF centre = pie.centre + out * (pie.radius + gap + halfExtent);
    QRectF place(QPointF(), size);
    place.moveCenter(centre);
    return Inside(place, bounds);
}

bool Touch(const QRectF& a, const QRectF& b)
{
    return a.adjusted(-kSpacing, -kSpacing, kSpacing, kSpacing).intersects(b);
}

// From a to b the shorter way round, in (-180, 180].
double Turn(double a, double b)
{
    double turn = std::fmod(b - a, 360.0);
    if (turn > 180) turn -= 360;
    if (turn <= -180) turn += 360;
    return turn;
}

}  // namespace

QPointF RimPoint(const PieShape& pie, double angle) { return pie.centre + Direction(angle) * pie.radius; }

std::vector<QRectF> PlaceMarks(const PieShape& pie, const std::vector<MarkWish>& marks, const QRectF& bounds)
{
    std::vector<double> angles;
    for (const MarkWish& mark : marks) angles.push_back(mark.angle);
    std::vector<QRectF> places(marks.size());
    for (int step = 0; step <= kSteps; ++step) {
        for (std::size_t i = 0; i < marks.size(); ++i) places[i] = PlaceAt(pie, angles[i], marks[i].size, bounds);
        bool apart = true;
        for (std::size_t i = 0; i < marks.size(); ++i)
            for (std::size_t j = i + 1; j < marks.size(); ++j) {
                if (!Touch(places[i], places[j])) continue;
                apart = false;
                // A later slice lies further clockwise; at the same angle too.
                const double way = Turn(angles[i], angles[j]) >= 0 ? kStep : -kStep;
                angles[i] -= way;
                angles[j] += way;
            }
        if (apart) break;
    }
    return places;
}

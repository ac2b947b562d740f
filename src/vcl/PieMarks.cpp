#include "PieMarks.h"

#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QPainterPath>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <algorithm>

#include "PieMarkLayout.h"

namespace {

// Above the slices, which the chart keeps at small depths of its own.
constexpr double kAboveTheSlices = 100;
constexpr double kRimWidth = 2;
// Lighter than the marks, so that an arm leads the eye to its mark without competing with it.
const QColor kArmColour(140, 140, 140);

// As the chart draws the series: centred in the plot area, the pie's share of its shorter side.
PieShape ShapeOf(const QChart& chart, const QPieSeries& series)
{
    const QRectF area = chart.plotArea();
    const QPointF centre(area.left() + area.width() * series.horizontalPosition(),
                         area.top() + area.height() * series.verticalPosition());
    return {centre, std::min(area.width(), area.height()) / 2 * series.pieSize()};
}

bool AllZero(const QList<QPieSlice*>& slices)
{
    return std::all_of(slices.begin(), slices.end(), [](const QPieSlice* slice) { return slice->value() == 0; });
}

// The slices' middles as the chart draws them, or as equal slices when all are 0.
std::vector<double> Middles(const QList<QPieSlice*>& slices, bool allZero)
{
    std::vector<double> middles;
    const double share = 360.0 / static_cast<double>(slices.size());
    for (int i = 0; i < slices.size(); ++i)
        middles.push_back(allZero ? share * (i + 0.5) : slices[i]->startAngle() + slices[i]->angleSpan() / 2);
    return middles;
}

void DrawRim(QGraphicsItem* layer, const PieShape& pie, const QList<QPieSlice*>& slices)
{
    const QRectF circle(pie.centre - QPointF(pie.radius, pie.radius), QSizeF(2 * pie.radius, 2 * pie.radius));
    const double share = 360.0 / static_cast<double>(slices.size());
    for (int i = 0; i < slices.size(); ++i) {
        // Qt turns its arcs anticlockwise from 3 o'clock.
        QPainterPath arc;
        arc.arcMoveTo(circle, 90 - share * i);
        arc.arcTo(circle, 90 - share * i, -share);
        auto* item = new QGraphicsPathItem(arc, layer);
        item->setPen(QPen(slices[i]->color(), kRimWidth, Qt::SolidLine, Qt::FlatCap));
    }
}

QPointF NearestPointOf(const QRectF& place, const QPointF& from)
{
    return {std::clamp(from.x(), place.left(), place.right()), std::clamp(from.y(), place.top(), place.bottom())};
}

// Each slice's label, placed apart from the others, and its arm from the slice's middle.
void DrawMarks(QGraphicsItem* layer, const QFont& font, const QRectF& bounds, const PieShape& pie,
               const QList<QPieSlice*>& slices, bool allZero)
{
    std::vector<QGraphicsSimpleTextItem*> texts;
    std::vector<MarkWish> wishes;
    const std::vector<double> middles = Middles(slices, allZero);
    for (int i = 0; i < slices.size(); ++i) {
        auto* text = new QGraphicsSimpleTextItem(slices[i]->label(), layer);
        text->setFont(font);
        text->setBrush(Qt::black);
        texts.push_back(text);
        wishes.push_back({middles[static_cast<std::size_t>(i)], text->boundingRect().size()});
    }
    const std::vector<QRectF> places = PlaceMarks(pie, wishes, bounds);
    // The arms start where the slice ends, or outside the rim's line.
    const PieShape armsFrom{pie.centre, pie.radius + (allZero ? kRimWidth / 2 : 0)};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i]->setPos(places[i].topLeft());
        const QPointF rim = RimPoint(armsFrom, middles[i]);
        auto* arm = new QGraphicsLineItem(QLineF(rim, NearestPointOf(places[i], rim)), layer);
        arm->setPen(QPen(kArmColour, 1));
    }
}

}  // namespace

PieMarks::PieMarks(QChartView& view, QPieSeries& series)
    : view_(view), chart_(*view.chart()), series_(series), layer_(new QGraphicsRectItem(&chart_))
{
    layer_->setPen(Qt::NoPen);
    layer_->setZValue(kAboveTheSlices);
    resized_ = QObject::connect(&chart_, &QChart::plotAreaChanged, [this] { Update(); });
}

PieMarks::~PieMarks() { QObject::disconnect(resized_); }

void PieMarks::SetVisible(bool visible)
{
    visible_ = visible;
    Update();
}

void PieMarks::Update()
{
    qDeleteAll(layer_->childItems());
    const QList<QPieSlice*> slices = series_.slices();
    if (slices.isEmpty() || chart_.plotArea().isEmpty()) return;
    const PieShape pie = ShapeOf(chart_, series_);
    const bool allZero = AllZero(slices);
    if (allZero) DrawRim(layer_, pie, slices);
    if (visible_) DrawMarks(layer_, view_.font(), chart_.rect(), pie, slices, allZero);
}

#include "Chart.h"

#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>
#include <QGraphicsLayout>

#include "PieMarks.h"
#include "QtText.h"

namespace {

QColor ToQColor(TColor colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }
TColor FromQColor(const QColor& colour)
{
    return static_cast<TColor>(colour.red()) | static_cast<TColor>(colour.green()) << 8 |
           static_cast<TColor>(colour.blue()) << 16;
}

}  // namespace

TChart::TChart(std::string name, QWidget* parent) : TControl(std::move(name), new QChartView(parent))
{
    auto* view = static_cast<QChartView*>(widget());
    chart_ = view->chart();
    chart_->legend()->hide();
    chart_->setBackgroundRoundness(0);
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    view->setFrameShape(QFrame::NoFrame);
    // The chart takes no keys, so Tab passes it by.
    view->setFocusPolicy(Qt::NoFocus);
    view->setRenderHint(QPainter::Antialiasing);
}

void TChart::SetBorderWidth(int pixels) { chart_->setMargins(QMargins(pixels, pixels, pixels, pixels)); }

TPieSeries::TPieSeries(std::string name, TChart& chart)
    : TComponent(std::move(name)), series_(new QPieSeries(chart.chart()))
{
    chart.chart()->addSeries(series_);  // the chart takes the series over from its parent
    series_->setPieSize(0.6);
    marks_ = std::make_unique<PieMarks>(*static_cast<QChartView*>(chart.widget()), *series_);
}

TPieSeries::~TPieSeries() = default;

void TPieSeries::Clear()
{
    series_->clear();
    marks_->Update();
}

void TPieSeries::SetMarksVisible(bool visible)
{
    marksVisible_ = visible;
    marks_->SetVisible(visible);
}

void TPieSeries::Add(double value, const std::string& label, TColor colour)
{
    QPieSlice* slice = series_->append(ToQString(label), value);
    slice->setColor(ToQColor(colour));
    DrawBorders();
    marks_->Update();
}

// Borders part slices from their neighbours. A slice of no size, or one that is the whole pie,
// has none to be parted from, and its border would show as a line across the pie.
void TPieSeries::DrawBorders()
{
    for (QPieSlice* slice : series_->slices()) {
        const bool parts = slice->percentage() > 0 && slice->percentage() < 1;
        slice->setPen(parts ? QPen(Qt::white, 1) : QPen(Qt::NoPen));
    }
}

int TPieSeries::Count() const { return static_cast<int>(series_->count()); }
double TPieSeries::Value(int index) const { return series_->slices().at(index)->value(); }
std::string TPieSeries::Label(int index) const { return FromQString(series_->slices().at(index)->label()); }
TColor TPieSeries::Colour(int index) const { return FromQColor(series_->slices().at(index)->color()); }

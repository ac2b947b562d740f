#pragma once
// A pie series' marks as the chart draws them: each slice's label beside it, an arm from the
// slice to it, no two over each other and all inside the chart, at whatever size the chart
// has. A pie whose slices are all 0 has no area to show them by; its rim is drawn instead, in
// the slices' colours and order, as though they were equal, and the marks stand by that.
#include <vector>

#include <QMetaObject>

class QChart;
class QChartView;
class QGraphicsRectItem;
class QPieSeries;

class PieMarks {
public:
    // The marks take the view's font.
    PieMarks(QChartView& view, QPieSeries& series);
    ~PieMarks();
    PieMarks(const PieMarks&) = delete;
    PieMarks& operator=(const PieMarks&) = delete;

    void SetVisible(bool visible);
    // Lays the marks out again for the series' slices as they are now.
    void Update();

private:
    QChartView& view_;
    QChart& chart_;
    QPieSeries& series_;
    QGraphicsRectItem* layer_;  // owned by the chart: all that is drawn here lies in it
    QMetaObject::Connection resized_;
    bool visible_ = false;
};

#pragma once
// A flat chart holding one pie series.
#include <memory>
#include <string>

#include "Controls.h"
#include "Graphics.h"

class PieMarks;
class QChart;
class QPieSeries;

class TChart : public TControl {
public:
    TChart(std::string name, QWidget* parent);
    QChart* chart() const { return chart_; }
    void SetBorderWidth(int pixels);

private:
    QChart* chart_;  // owned by the chart view
};

class TPieSeries : public TComponent {
public:
    TPieSeries(std::string name, TChart& chart);
    ~TPieSeries() override;
    // Removes every slice.
    void Clear();
    // From now on each slice's label is drawn beside it.
    void SetMarksVisible(bool visible);
    bool MarksVisible() const { return marksVisible_; }
    // Appends one slice with exactly that value, label and colour.
    void Add(double value, const std::string& label, TColor colour);

    int Count() const;
    double Value(int index) const;
    std::string Label(int index) const;
    TColor Colour(int index) const;

private:
    void DrawBorders();

    QPieSeries* series_;  // owned by the chart
    std::unique_ptr<PieMarks> marks_;
    bool marksVisible_ = false;
};

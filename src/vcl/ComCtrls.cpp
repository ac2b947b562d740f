#include "ComCtrls.h"

#include <QSlider>

TTrackBar::TTrackBar(std::string name, QWidget* parent)
    : TControl(std::move(name), new QSlider(Qt::Horizontal, parent)), slider_(static_cast<QSlider*>(widget()))
{
    slider_->setTickPosition(QSlider::TicksBelow);
    QObject::connect(slider_, &QSlider::valueChanged, [this] {
        if (OnChange) OnChange(this);
    });
}

int TTrackBar::Min() const { return slider_->minimum(); }
int TTrackBar::Max() const { return slider_->maximum(); }
int TTrackBar::Position() const { return slider_->value(); }
void TTrackBar::SetMin(int value) { slider_->setMinimum(value); }
void TTrackBar::SetMax(int value) { slider_->setMaximum(value); }
void TTrackBar::SetPosition(int value) { slider_->setValue(value); }
void TTrackBar::SetFrequency(int frequency) { slider_->setTickInterval(frequency); }

void TTrackBar::SetThumbLength(int pixels)
{
    slider_->setStyleSheet(QString("QSlider::handle:horizontal { width: %1px; }").arg(pixels));
}

#include "ComCtrls.h"

#include <QKeyEvent>
#include <QSlider>

namespace {

// The described track bar counts Up and Page Up towards its minimum, as a scroll bar does;
// Qt's slider counts them towards its maximum. Left, Right, Home and End already agree.
class TrackBarSlider : public QSlider {
public:
    explicit TrackBarSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) { }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = Mirrored(event->key());
        if (key == event->key()) return QSlider::keyPressEvent(event);
        QKeyEvent mirrored(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat());
        QSlider::keyPressEvent(&mirrored);
        event->setAccepted(mirrored.isAccepted());
    }

private:
    static int Mirrored(int key)
    {
        switch (key) {
        case Qt::Key_Up: return Qt::Key_Down;
        case Qt::Key_Down: return Qt::Key_Up;
        case Qt::Key_PageUp: return Qt::Key_PageDown;
        case Qt::Key_PageDown: return Qt::Key_PageUp;
        default: return key;
        }
    }
};

}  // namespace

TTrackBar::TTrackBar(std::string name, QWidget* parent)
    : TControl(std::move(name), new TrackBarSlider(parent)), slider_(static_cast<QSlider*>(widget()))
{
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setPageStep(2);  // the described bar's page, also for a click beside the thumb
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

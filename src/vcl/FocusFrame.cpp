#include "FocusFrame.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

// Covers the focused control as a child of its own, above the control's other children, so it
// moves and hides with it; the mouse goes through to the control.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QWidget* control) : QWidget(control)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(control->rect());
        control->installEventFilter(this);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        if (watched == parent() && event->type() == QEvent::ChildAdded) raise();
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect edge = rect();
        for (int i = 0; i < kFocusFrameWidth; ++i) {
            painter.setPen(FocusFrameColour());
            painter.drawRect(edge.adjusted(i, i, -1 - i, -1 - i));
        }
    }
};

// A menu and its bar show where the keys are by their own highlight; a popup (a combo box's
// open list) goes the moment it loses the keys.
bool Framed(const QWidget* widget)
{
    return widget && !widget->isWindow() && !qobject_cast<const QMenuBar*>(widget) &&
           !qobject_cast<const QMenu*>(widget) && widget->window()->windowType() != Qt::Popup;
}

// Keeps the one frame on the control with the focus.
class FocusFrameKeeper : public QObject {
public:
    explicit FocusFrameKeeper(QApplication& qt) : QObject(&qt)
    {
        connect(&qt, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
    }

private:
    void Follow(QWidget* now)
    {
        // The control that lost the focus may be on its way out; its frame goes once this
        // signal is over, and shows no more meanwhile. frame_ is null once the control has gone.
        if (frame_) {
            frame_->hide();
            frame_->deleteLater();
        }
        frame_ = Framed(now) ? new FocusFrame(now) : nullptr;
    }

    QPointer<FocusFrame> frame_;
};

}  // namespace

QColor FocusFrameColour() { return QColor(230, 92, 0); }

void ShowFocusFrames(QApplication& qt) { new FocusFrameKeeper(qt); }

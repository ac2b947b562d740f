#include "ScrollingArea.h"

#include <QApplication>
#include <QEvent>
#include <QRect>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

#include "Controls.h"

namespace {

// One line of a wheel's notch, in pixels, as Qt's own scroll areas take it.
constexpr int kLine = 20;
// What one notch of the wheel reports.
constexpr int kNotch = 120;

}  // namespace

ScrollingArea::ScrollingArea(QWidget* client, std::vector<TControl*> scrolled)
    : QObject(client),
      client_(client),
      scrolled_(std::move(scrolled)),
      across_(new QScrollBar(Qt::Horizontal, client)),
      down_(new QScrollBar(Qt::Vertical, client)),
      corner_(new QWidget(client))
{
    for (QObject* child : client_->children())
        if (auto* control = qobject_cast<QWidget*>(child); control && !Scrolls(control))
            control->setAutoFillBackground(true);
    for (QScrollBar* bar : {across_, down_}) {
        bar->setFocusPolicy(Qt::NoFocus);  // the keyboard stays with the form's own controls
        bar->setSingleStep(kLine);
        bar->hide();
        bar->raise();
        connect(bar, &QScrollBar::valueChanged, this, [this] { ScrollTo(across_->value(), down_->value()); });
    }
    corner_->hide();
    corner_->raise();
    client_->installEventFilter(this);
    for (TControl* control : scrolled_) control->widget()->installEventFilter(this);
    Arrange();
}

bool ScrollingArea::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // The controls moving as they scroll change nothing of what they cover.
        if (!scrolling_) Arrange();
        return false;
    case QEvent::Wheel: return watched == client_ && Wheel(static_cast<QWheelEvent*>(event));
    default: return false;
    }
}

// Bars only where the controls reach past the client area; a bar shown takes room from the
// other direction, so that may need its bar in turn.
void ScrollingArea::Arrange()
{
    QRect covered(0, 0, 1, 1);
    for (const TControl* control : scrolled_)
        covered |= QRect(control->Left(), control->Top(), control->Width(), control->Height());
    const QSize content(covered.right() + 1, covered.bottom() + 1);
    const int barHeight = across_->sizeHint().height();
    const int barWidth = down_->sizeHint().width();
    bool needAcross = content.width() > client_->width();
    const bool needDown = content.height() > client_->height() - (needAcross ? barHeight : 0);
    needAcross = content.width() > client_->width() - (needDown ? barWidth : 0);
    const QSize view(client_->width() - (needDown ? barWidth : 0), client_->height() - (needAcross ? barHeight : 0));

    across_->setGeometry(0, view.height(), view.width(), barHeight);
    down_->setGeometry(view.width(), 0, barWidth, view.height());
    across_->setPageStep(view.width());
    down_->setPageStep(view.height());
    // A shorter range keeps the place as far as it can: a frame of the same size scrolls nowhere.
    across_->setRange(0, std::max(0, content.width() - view.width()));
    down_->setRange(0, std::max(0, content.height() - view.height()));
    across_->setVisible(needAcross);
    down_->setVisible(needDown);
    corner_->setGeometry(view.width(), view.height(), barWidth, barHeight);
    corner_->setVisible(needAcross && needDown);
}

void ScrollingArea::ScrollTo(int across, int down)
{
    scrolling_ = true;
    for (TControl* control : scrolled_) control->SetScrolledBy(across, down);
    scrolling_ = false;
}

// The wheel scrolls down and up, with Shift across; wherever the pointer lies in the client
// area except over the controls that stay, which may scroll their own contents.
bool ScrollingArea::Wheel(QWheelEvent* event)
{
    if (!OverScrolledControls(event->position().toPoint())) return false;
    QPoint turn = event->angleDelta();
    if (event->modifiers().testFlag(Qt::ShiftModifier)) turn = turn.transposed();
    const int pixelsPerNotch = QApplication::wheelScrollLines() * kLine;
    across_->setValue(across_->value() - turn.x() * pixelsPerNotch / kNotch);
    down_->setValue(down_->value() - turn.y() * pixelsPerNotch / kNotch);
    event->accept();
    return true;
}

bool ScrollingArea::OverScrolledControls(const QPoint& at) const
{
    QWidget* under = client_->childAt(at);
    while (under && under->parentWidget() != client_) under = under->parentWidget();
    return !under || Scrolls(under);
}

bool ScrollingArea::Scrolls(const QWidget* widget) const
{
    return std::any_of(scrolled_.begin(), scrolled_.end(),
                       [&](const TControl* control) { return control->widget() == widget; });
}

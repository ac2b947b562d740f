/*
 * Wraps a Qt widget as a control whose position is counted in unscrolled coordinates, and keeps
 * graphic controls stacked beneath their windowed siblings. Positions are read from and written to
 * the widget itself, with the current scroll offsets added or taken away. A graphic control marks
 * its widget with a property, takes its place in the stack once on construction, and then leaves
 * an event filter on the widget that restores the place after a change of order or parent.
 */
#include "Controls.h"

#include <QEvent>
#include <QVariant>
#include <algorithm>
#include <QWidget>

namespace {

const char* const kGraphicControl = "graphicControl";

// Child dialogs are windows of their own and take no part in the stacking. A widget without the
// property reads as false and so counts as windowed.
bool IsWindowed(const QObject* sibling)
{
    const auto* widget = qobject_cast<const QWidget*>(sibling);
    return widget && !widget->isWindow() && !widget->property(kGraphicControl).toBool();
}

// Qt stacks the widgets of one parent in the order they were made or raised (the order of the
// parent's children); a graphic control goes just beneath the lowest windowed sibling, which
// also puts it above the graphic controls made before it.
void StackBeneathWindowedSiblings(QWidget* graphic)
{
    QWidget* parent = graphic->parentWidget();
    if (!parent) return;
    const QObjectList& siblings = parent->children();
    const auto lowestWindowed = std::find_if(siblings.begin(), siblings.end(), IsWindowed);
    if (lowestWindowed == siblings.end()) return;
    // Moves the graphic control only if it is not already low enough. stackUnder raises another
    // ZOrderChange, which comes back here through StackingKeeper, and this test ends that round.
    if (std::find(siblings.begin(), lowestWindowed, graphic) == lowestWindowed)
        graphic->stackUnder(static_cast<QWidget*>(*lowestWindowed));
}

// Puts the graphic control back whenever something raises it.
class StackingKeeper : public QObject {
public:
    explicit StackingKeeper(QWidget* graphic) : QObject(graphic) { graphic->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange || event->type() == QEvent::ParentChange)
            StackBeneathWindowedSiblings(static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

TControl::TControl(std::string name, QWidget* widget) : TComponent(std::move(name)), widget_(widget) { }

int TControl::Left() const { return widget_->x() + scrolledAcross_; }
int TControl::Top() const { return widget_->y() + scrolledDown_; }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }
void TControl::SetLeft(int left) { widget_->move(left - scrolledAcross_, widget_->y()); }
void TControl::SetTop(int top) { widget_->move(widget_->x(), top - scrolledDown_); }
void TControl::SetWidth(int width) { widget_->resize(width, widget_->height()); }
void TControl::SetHeight(int height) { widget_->resize(widget_->width(), height); }

bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

void TControl::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    switch (cursor) {
    case TCursor::crDefault: widget_->unsetCursor(); break;
    case TCursor::crCross: widget_->setCursor(Qt::CrossCursor); break;
    case TCursor::crHandPoint: widget_->setCursor(Qt::PointingHandCursor); break;
    case TCursor::crHSplit: widget_->setCursor(Qt::SplitHCursor); break;
    }
}

void TControl::Refresh() { widget_->repaint(); }

void TControl::SetScrolledBy(int across, int down)
{
    // Both positions are read before the offsets change, because Left and Top add the old ones.
    // The offsets are totals, not steps: a control at Left 100 moves to x 70 for 30 across, then
    // to x 50 for 50, and Left stays 100.
    const int left = Left();
    const int top = Top();
    scrolledAcross_ = across;
    scrolledDown_ = down;
    widget_->move(left - across, top - down);
}

TGraphicControl::TGraphicControl(std::string name, QWidget* widget) : TControl(std::move(name), widget)
{
    // The mark comes before the stacking, or the control would count as one of its own windowed
    // siblings.
    widget->setProperty(kGraphicControl, true);
    StackBeneathWindowedSiblings(widget);
    new StackingKeeper(widget);  // owned by the widget
}

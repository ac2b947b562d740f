#include "Controls.h"

#include <QWidget>

TControl::TControl(std::string name, QWidget* widget) : TComponent(std::move(name)), widget_(widget) {}

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }
void TControl::SetLeft(int left) { widget_->move(left, widget_->y()); }
void TControl::SetTop(int top) { widget_->move(widget_->x(), top); }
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

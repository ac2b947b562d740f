#pragma once
// Visible controls: a place and size in pixels relative to the parent's client area,
// written at once and read back as written.
#include "Classes.h"

class QWidget;

enum class TCursor { crDefault, crCross, crHandPoint, crHSplit };

class TControl : public TComponent {
public:
    TControl(std::string name, QWidget* widget);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

    bool Enabled() const;
    void SetEnabled(bool enabled);
    void SetCursor(TCursor cursor);
    TCursor Cursor() const { return cursor_; }
    // Repaints at once, before returning, without dispatching other queued messages.
    void Refresh();

    QWidget* widget() const { return widget_; }

private:
    QWidget* widget_;  // owned by its Qt parent
    TCursor cursor_ = TCursor::crDefault;
};

#pragma once
// Visible controls: a place and size in pixels relative to the parent's client area,
// written at once and read back as written, also while a scrolling area has moved the control
// on the screen.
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
    // The scrolling area the control lies in shows it that far left and up of its place.
    void SetScrolledBy(int across, int down);

    QWidget* widget() const { return widget_; }

private:
    QWidget* widget_;  // owned by its Qt parent
    TCursor cursor_ = TCursor::crDefault;
    int scrolledAcross_ = 0;
    int scrolledDown_ = 0;
};

// A control without a window of its own (an image, a label): drawn on its parent's surface, so
// every windowed control of the same parent lies above it, for painting and for the mouse
// alike, whatever the order of making; among graphic controls the later one is on top. Where
// nothing windowed covers it, it still takes the mouse.
class TGraphicControl : public TControl {
public:
    TGraphicControl(std::string name, QWidget* widget);
};

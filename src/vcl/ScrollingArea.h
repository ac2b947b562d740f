#pragma once
// The part of a form's client area that scrolls: some of the form's own controls, with what
// lies in them, move together under scroll bars and the mouse wheel once they reach past the
// client area's edges; the other controls stay where they are, above them. Scrolling moves
// the controls on the screen only: their Left and Top stay the places the form gave them.
// What stays is painted opaque, so that what scrolls beneath it does not show through.
#include <QObject>
#include <vector>

class QPoint;
class QScrollBar;
class QWheelEvent;
class QWidget;
class TControl;

class ScrollingArea : public QObject {
public:
    // Owned by client, the form's client area, in which every control of scrolled lies.
    ScrollingArea(QWidget* client, std::vector<TControl*> scrolled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Arrange();
    void ScrollTo(int across, int down);
    bool Wheel(QWheelEvent* event);
    bool OverScrolledControls(const QPoint& at) const;
    bool Scrolls(const QWidget* widget) const;

    QWidget* client_;
    std::vector<TControl*> scrolled_;
    QScrollBar* across_;  // owned by client
    QScrollBar* down_;  // owned by client
    QWidget* corner_;  // owned by client: covers the square between the two bars
    bool scrolling_ = false;
};

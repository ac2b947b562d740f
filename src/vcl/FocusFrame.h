#pragma once
// A frame in a colour of its own, drawn over the edge of whichever control has the keyboard
// focus, however the focus came there. The style's own marks (a faint dotted line around a list's
// current row, shown only after Tab) are too weak to find the focus by.
class QApplication;
class QColor;

void ShowFocusFrames(QApplication& qt);

// The frame's colour and width in pixels.
QColor FocusFrameColour();
constexpr int kFocusFrameWidth = 2;

#pragma once
// The application's style, with the frames of lists and other panels drawn whole on a screen
// that Qt scales by a fraction. A style draws such a frame as lines one pixel wide, placed as if
// a logical pixel were whole device pixels; a control often starts part-way into a device pixel
// (under a menu bar of odd height at 1.5, say), and its lines then fall outside the control's
// clip or under its viewport, which are rounded to the device's pixels another way. The frame is
// drawn on the logical pixels instead and laid onto the device's pixels the way filled areas are,
// the way the clip and the viewport are too.
class QApplication;

void UseWholeFrames(QApplication& qt);

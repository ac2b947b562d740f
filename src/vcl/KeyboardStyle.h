#pragma once
// The application's style: the one Qt would use (its default, or the one -style names), with
// the menu bar usable from the keyboard as on the described platform. A tap of Alt (or F10, see
// TMainMenu) gives the menu bar the keys with its first entry highlighted; Down or Enter opens
// that menu, Left and Right move along the bar, Esc gives the keys back.
class QApplication;

void UseKeyboardStyle(QApplication& qt);

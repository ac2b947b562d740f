#pragma once
// The window's menu bar and its items.
#include <string>

#include "Classes.h"
#include "Events.h"

class QMenu;
class QMenuBar;
class QAction;

// F10 gives the bar the keys with its first entry highlighted, as a tap of Alt does (see
// KeyboardStyle.h), and gives them back when pressed again.
class TMainMenu : public TComponent {
public:
    TMainMenu(std::string name, QMenuBar* bar);
    QMenuBar* bar() const { return bar_; }

private:
    QMenuBar* bar_;  // owned by the form's window
};

// A top-level item (a drop-down menu) when its parent is the main menu, else a command.
class TMenuItem : public TComponent {
public:
    TMenuItem(std::string name, TMainMenu& menu);
    TMenuItem(std::string name, TMenuItem& parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // Runs the command as a click on it would.
    void Click();
    TNotifyEvent OnClick;

private:
    QMenu* menu_ = nullptr;  // set for a top-level item; owned by the menu bar
    QAction* action_;  // owned by the menu it stands in
};

#pragma once
// A form described as data: the window's own settings and one entry per component, in the
// order of the form class's fields. The layer builds the window from it and binds each event
// to the handler of the named method.
#include <string>
#include <variant>
#include <vector>

#include "Graphics.h"

enum class TComponentKind {
    GroupBox,
    Image,
    Label,
    Button,
    TrackBar,
    Timer,
    MainMenu,
    MenuItem,
    OpenDialog,
    DriveComboBox,
    DirectoryListBox,
    FileListBox,
    Chart,
    PieSeries,
};

using TPropertyValue = std::variant<int, bool, std::string>;

struct TProperty {
    std::string name;
    TPropertyValue value;
};

struct TEventBinding {
    std::string event;  // "OnClick", "OnChange", "OnTimer", "OnMouseMove"
    std::string handler;  // the form method's name
};

struct TComponentDescription {
    std::string name;
    TComponentKind kind;
    std::string parent = "";  // empty: the form itself
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<TProperty> settings = {};
    std::vector<TEventBinding> events = {};
};

struct TFormDescription {
    std::string name;
    std::string caption;
    int left, top, width, height;  // outer frame, menu bar included
    TColor color;
    std::string fontName;
    int fontHeight;  // pixels
    std::string menu;
    std::vector<TComponentDescription> components;
    // Controls of the form itself that scroll, with what lies in them, once they reach past the
    // client area's edges; every other control stays in its place, above them.
    std::vector<std::string> scrolling = {};
};

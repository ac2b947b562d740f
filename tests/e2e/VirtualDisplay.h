#pragma once
// A virtual X display of its own (Xvfb on a free display number), with the pointer and the
// keyboard a person would use (xdotool) and the screen a person would see (ImageMagick).
#include <memory>
#include <string>
#include <vector>

#include "Process.h"
#include "Screenshot.h"

struct Point {
    int x, y;
};

struct ScreenSize {
    int width, height;
};

class VirtualDisplay {
public:
    explicit VirtualDisplay(ScreenSize size = {1280, 1024});

    // ":N", for the programs shown on it.
    const std::string& Name() const { return name_; }

    void MoveTo(Point at) const;
    void Click(Point at) const;
    void Press(Point at) const;
    void Release() const;
    // Turns the wheel notches away from the user (towards when negative) with the pointer at
    // a place; with Shift held when across.
    void Wheel(Point at, int notches, bool across = false) const;
    // Key names as xdotool knows them: "Tab", "Home", "End", "Return", "Down".
    void Keys(const std::vector<std::string>& keys) const;
    void Type(const std::string& text) const;

    Screenshot Shoot() const;
    // Only that part of the screen, which takes less time.
    Screenshot Shoot(const Area& area) const;
    // The visible top-level windows whose title matches the regular expression.
    std::vector<std::string> Windows(const std::string& title) const;
    // The top-left corner of a window on the screen, and with its size.
    Point Origin(const std::string& window) const;
    Area Place(const std::string& window) const;

private:
    std::string XDoTool(const std::vector<std::string>& arguments) const;

    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};

#pragma once
// One run of the built window program on a display of its own, started in a folder of the
// test's (which its lists show) with a home folder of the test's (where the export writes).
// Places are given in the window's client area, as the form describes its controls; on a
// window Qt scales, they are turned into the screen's pixels.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Process.h"
#include "ScratchFolder.h"
#include "Screenshot.h"
#include "VirtualDisplay.h"

// A sanitizer build's options as CI sets them, with what the X libraries below Qt need.
std::string SanitizerOptions();

class ProgramSession {
public:
    // The window scaled by Qt (QT_SCALE_FACTOR) by scale, on a screen as much larger.
    explicit ProgramSession(double scale = 1);
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    const std::filesystem::path& Pictures() const { return pictures_; }
    const std::filesystem::path& Home() const { return home_; }

    // Starts the program and waits for its window; false when it did not come.
    bool Start();
    // True while the program runs; a crash or a sanitizer's report ends it.
    bool ProgramRunning();
    std::string HowItEnded() const;

    const VirtualDisplay& Display() const { return display_; }
    double Scale() const { return scale_; }
    // A length of the client area in the screen's pixels.
    int Scaled(int length) const { return static_cast<int>(std::lround(length * scale_)); }
    Point Screen(int clientX, int clientY) const { return {client_.x + Scaled(clientX), client_.y + Scaled(clientY)}; }
    Point WindowOrigin() const { return window_; }
    Rgb ClientPixel(const Screenshot& shot, int x, int y) const { return shot.Pixel(client_.x + Scaled(x), client_.y + Scaled(y)); }
    Area ClientArea(int left, int top, int width, int height) const
    {
        return {client_.x + Scaled(left), client_.y + Scaled(top), Scaled(width), Scaled(height)};
    }

private:
    double scale_;
    ScratchFolder root_;
    std::filesystem::path pictures_, home_;
    VirtualDisplay display_;
    std::unique_ptr<ChildProcess> program_;
    Point window_{0, 0};
    Point client_{0, 0};
};

// Asks again until condition holds or timeoutMs have passed; whatever a person waits for (a
// window, a colour on the screen, a file) is waited for this way.
template <class Condition>
bool Eventually(Condition condition, int timeoutMs = 10000)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) return true;
        if (Clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

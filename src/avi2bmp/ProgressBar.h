#pragma once
// A one-line progress bar on standard error, redrawn in place: frames done of the total, frames
// a second and the time left. Drawn only when asked for and standard error is a terminal.
#include <chrono>
#include <string>

class ProgressBar {
public:
    explicit ProgressBar(bool wanted);

    // A new video: label names it, total is how many frame files it will give.
    void Begin(const std::string& label, int total);
    // done files written so far; redrawn at most a few times a second. Called by one thread at a time.
    void Update(int done);
    // Takes the bar away, leaving the line free for the final lines.
    void End();

private:
    using Clock = std::chrono::steady_clock;

    void Draw(int done);

    bool shown_;
    std::string label_;
    int total_ = 0;
    Clock::time_point start_;
    Clock::time_point drawn_;
};

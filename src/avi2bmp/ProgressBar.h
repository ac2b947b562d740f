#pragma once
// A one-line progress bar on standard error, redrawn in place, for the whole run: frames done of
// the total of the videos begun so far, frames a second and the time left, beside the names of
// the videos under way. Drawn only when asked for and standard error is a terminal.
#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <string>

class ProgressBar {
    struct Counted {
        std::string label;
        int total;
        int done = 0;
    };

public:
    explicit ProgressBar(bool wanted);

    // One video's part of the bar, from its beginning to its end, which the destructor marks.
    class Video {
    public:
        Video(ProgressBar& bar, std::list<Counted>::iterator counted) : bar_(bar), counted_(counted) { }
        ~Video() { bar_.End(counted_); }
        Video(const Video&) = delete;
        Video& operator=(const Video&) = delete;

        // done files written so far; redrawn at most a few times a second. Called by one thread
        // at a time for each video.
        void Update(int done) { bar_.Update(counted_, done); }

    private:
        ProgressBar& bar_;
        std::list<Counted>::iterator counted_;
    };

    // A video begins: label names it, total is how many frame files it will give.
    Video Begin(const std::string& label, int total);

    // Lines said by say, on standard output or error, with the bar out of their way and drawn
    // again below them.
    void Aside(const std::function<void()>& say);

private:
    using Clock = std::chrono::steady_clock;

    void Update(std::list<Counted>::iterator counted, int done);
    void End(std::list<Counted>::iterator counted);
    void Draw();
    void Clear();

    const bool shown_;
    std::mutex mutex_;
    std::list<Counted> underWay_;
    int doneBefore_ = 0;  // of the videos ended
    int total_ = 0;  // of every video begun, less what the ended ones did not write
    bool started_ = false;
    Clock::time_point start_;
    Clock::time_point drawn_;
};

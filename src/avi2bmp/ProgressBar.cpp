#include "ProgressBar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "EscapedName.h"

namespace {

constexpr auto kRedrawPeriod = std::chrono::milliseconds(250);
constexpr int kShortestBar = 10;
constexpr int kLongestBar = 40;
const char* const kToLineStart = "\r\x1b[K";  // back to the line's start and clear it

int TerminalColumns()
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

std::string Duration(double seconds)
{
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    if (whole < 60)
        std::snprintf(text, sizeof text, "%ld s", whole);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld min", whole / 60, whole % 60);
    return text;
}

std::string Bar(int done, int total, int width)
{
    const int filled = total > 0 ? static_cast<int>(static_cast<long long>(width) * done / total) : width;
    return std::string("[")
        .append(static_cast<std::size_t>(filled), '#')
        .append(static_cast<std::size_t>(width - filled), '.')
        .append("]");
}

}  // namespace

ProgressBar::ProgressBar(bool wanted) : shown_(wanted && ::isatty(STDERR_FILENO)) { }

ProgressBar::Video ProgressBar::Begin(const std::string& label, int total)
{
    const std::lock_guard lock(mutex_);
    if (!started_) {
        started_ = true;
        start_ = Clock::now();
    }
    underWay_.push_back({EscapedName(label.substr(label.find_last_of('/') + 1)), total});
    total_ += total;
    Draw();
    return Video(*this, std::prev(underWay_.end()));
}

void ProgressBar::Update(std::list<Counted>::iterator counted, int done)
{
    const std::lock_guard lock(mutex_);
    counted->done = done;
    if (Clock::now() - drawn_ >= kRedrawPeriod) Draw();
}

// A video that stopped short takes the files it did not write out of the total.
void ProgressBar::End(std::list<Counted>::iterator counted)
{
    const std::lock_guard lock(mutex_);
    doneBefore_ += counted->done;
    total_ -= counted->total - counted->done;
    underWay_.erase(counted);
    if (underWay_.empty())
        Clear();
    else
        Draw();
}

void ProgressBar::Aside(const std::function<void()>& say)
{
    const std::lock_guard lock(mutex_);
    Clear();
    say();
    if (!underWay_.empty()) Draw();
}

void ProgressBar::Clear()
{
    if (!shown_) return;
    std::fputs(kToLineStart, stderr);
    std::fflush(stderr);
}

// A line as wide as the terminal or more would wrap, and the next redraw would start on the
// wrong line: the bar takes what room is left and the line is cut to fit.
void ProgressBar::Draw()
{
    if (!shown_) return;
    drawn_ = Clock::now();
    std::string labels;
    int done = doneBefore_;
    for (const Counted& counted : underWay_) {
        labels += (labels.empty() ? "" : ", ") + counted.label;
        done += counted.done;
    }
    const double seconds = std::chrono::duration<double>(drawn_ - start_).count();
    std::string figures =
        std::string(" ").append(std::to_string(done)).append(" of ").append(std::to_string(total_)).append(" frames");
    if (done > 0 && seconds > 0) {
        const double rate = done / seconds;
        char text[32];
        std::snprintf(text, sizeof text, "  %.1f frames/s", rate);
        figures += text + ("  " + Duration((total_ - done) / rate) + " left");
    }
    const int columns = TerminalColumns();
    const int room = columns - 1 - static_cast<int>(labels.size() + 1 + figures.size()) - 2;
    std::string line = labels + " " + Bar(done, total_, std::clamp(room, kShortestBar, kLongestBar)) + figures;
    line.resize(std::min(line.size(), static_cast<std::size_t>(std::max(columns - 1, 1))));
    std::fputs((kToLineStart + line).c_str(), stderr);
    std::fflush(stderr);
}

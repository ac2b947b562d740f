#include "ProgramSession.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The window's caption, and the chart's top edge in the client area: its white is the first
// thing below the menu bar that tells where the client area starts.
const char* const kCaption = "^Form1$";
constexpr int kChartLeft = 8;
constexpr int kChartTop = 352;
const Rgb kChartWhite{255, 255, 255};

fs::path MadeFolder(const fs::path& path)
{
    fs::create_directories(path);
    return path;
}

}  // namespace

std::string SanitizerOptions()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string(options ? options : "") + (options && *options ? ":" : "") + "suppressions=" + ASAN_SUPPRESSIONS;
}

ProgramSession::ProgramSession(double scale)
    : scale_(scale), pictures_(MadeFolder(root_ / "pictures")), home_(MadeFolder(root_ / "home")),
      display_({Scaled(1280), Scaled(1024)})
{
}

// The program ends before its folders go.
ProgramSession::~ProgramSession() { program_.reset(); }

bool ProgramSession::Start()
{
    const fs::path runtime = MadeFolder(root_ / "runtime");
    fs::permissions(runtime, fs::perms::owner_all);
    std::ostringstream scale;
    scale << scale_;
    program_ = std::make_unique<ChildProcess>(std::vector<std::string>{FRAMESCOPE},
                                              Environment{{"DISPLAY", display_.Name()},
                                                          {"HOME", home_.string()},
                                                          {"XDG_RUNTIME_DIR", runtime.string()},
                                                          {"QT_QPA_PLATFORM", "xcb"},
                                                          {"QT_SCALE_FACTOR", scale.str()},
                                                          {"ASAN_OPTIONS", SanitizerOptions()}},
                                              pictures_.string());
    std::vector<std::string> windows;
    if (!Eventually([&] { return !(windows = display_.Windows(kCaption)).empty() || !ProgramRunning(); }, 20000)) return false;
    if (windows.empty()) return false;
    window_ = display_.Origin(windows.front());
    // The menu bar's height is the style's; the chart's white shows where the client area
    // begins. Below the chart's own place, nothing white lies above it in its column.
    int chartTop = -1;
    const bool painted = Eventually([&] {
        chartTop = display_.Shoot().FirstRowOf(kChartWhite, window_.x + Scaled(kChartLeft + 10), window_.y + Scaled(kChartTop));
        return chartTop >= 0;
    });
    if (!painted) return false;
    client_ = {window_.x, chartTop - Scaled(kChartTop)};
    return true;
}

bool ProgramSession::ProgramRunning() { return program_ && program_->Running(); }

std::string ProgramSession::HowItEnded() const
{
    return program_ ? "the program ended with status " + std::to_string(program_->status()) : "the program was not started";
}

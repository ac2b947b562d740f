// Playback at 30 images a second as the user starts it: a fresh window on a folder of
// numbered BMP files, the first file selected, the track bar at 30, Play, and the message loop
// left to run until the last file has been shown. From the window's own events it takes when
// each tick began and ended and when each image it loaded was first painted in the view, and
// reports the gaps between successive shown images, since a tick that is late or lost shows
// up as one image held on screen for two or three periods.
//
// Run it on the platform to judge: a real X display, or Xvfb (xvfb-run), where every paint
// also travels to the X server; QT_QPA_PLATFORM=offscreen leaves the server out.
#include <benchmark/benchmark.h>

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 30;  // images a second, the track bar's top
constexpr double kLongestGapMs = 50;  // what a viewer sees as a held image
constexpr int kDefaultFrames = 900;  // thirty seconds of pictures

struct Options {
    int frames = kDefaultFrames;
    std::filesystem::path work = std::filesystem::temp_directory_path();
    std::string trace;  // a CSV file of every run's ticks, when given
    bool cold = false;  // every run reads its files from the disk, not from the page cache
};
Options options;

double Milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// Each frame its own picture: a pattern that moves with the frame's number.
void WriteFrame(TBitmap& bitmap, int frame, const std::filesystem::path& path)
{
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* pixel = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, pixel += 3) {
            pixel[0] = static_cast<std::uint8_t>(x + frame);
            pixel[1] = static_cast<std::uint8_t>(y + 2 * frame);
            pixel[2] = static_cast<std::uint8_t>((x ^ y) + 3 * frame);
        }
    }
    bitmap.SaveToFile(path.string());
}

std::string FrameName(int frame)
{
    char name[16];
    std::snprintf(name, sizeof name, "%04d.bmp", frame);
    return name;
}

// The frames of one size, as an export leaves them: numbered files, freshly written, so in
// the page cache as they are after an export. Written once for every run of that size.
class FrameFolder {
public:
    FrameFolder(int width, int height, int frames)
        : folder_(options.work / ("framescope-playback-gaps-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(width) + "x" + std::to_string(height))),
          width_(width),
          height_(height)
    {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        TBitmap bitmap;
        bitmap.SetPixelFormat(TPixelFormat::pf24bit);
        bitmap.SetWidth(width);
        bitmap.SetHeight(height);
        for (int frame = 1; frame <= frames; ++frame) WriteFrame(bitmap, frame, folder_ / FrameName(frame));
    }
    ~FrameFolder() { std::filesystem::remove_all(folder_); }
    FrameFolder(const FrameFolder&) = delete;
    FrameFolder& operator=(const FrameFolder&) = delete;

    const std::filesystem::path& path() const { return folder_; }
    // Written back and dropped from the page cache, so the next read goes to the disk.
    void Evict() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) throw std::runtime_error("cannot open " + entry.path().string());
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
    bool Holds(int width, int height) const { return width == width_ && height == height_; }

private:
    std::filesystem::path folder_;
    int width_;
    int height_;
};

// One folder on disk at a time: the repetitions of one size share it, the next size replaces it.
const FrameFolder& FolderOf(int width, int height)
{
    static std::unique_ptr<FrameFolder> current;
    if (!current || !current->Holds(width, height)) {
        current.reset();
        current = std::make_unique<FrameFolder>(width, height, options.frames);
    }
    return *current;
}

// When each image that a tick loaded was first painted in the view: the moment it is on screen.
// Made once Play has set the position, so the repaint that opens the first tick is no image.
class ShownImages : public QObject {
public:
    explicit ShownImages(QWidget* view) : view_(view) { view_->installEventFilter(this); }
    ~ShownImages() override { view_->removeEventFilter(this); }
    ShownImages(const ShownImages&) = delete;
    ShownImages& operator=(const ShownImages&) = delete;

    const std::vector<Clock::time_point>& times() const { return times_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == view_ && event->type() == QEvent::Paint && PlayIndex != paintedIndex_) {
            paintedIndex_ = PlayIndex;
            times_.push_back(Clock::now());
        }
        return false;
    }

private:
    QWidget* view_;
    int paintedIndex_ = PlayIndex;
    std::vector<Clock::time_point> times_;
};

struct Tick {
    Clock::time_point start;
    Clock::time_point end;
};

std::vector<double> Gaps(const std::vector<Clock::time_point>& times)
{
    std::vector<double> gaps;
    for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back(Milliseconds(times[i] - times[i - 1]));
    return gaps;
}

// The value below which that share of the values lie (nearest rank).
double Percentile(std::vector<double> values, double share)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(share * static_cast<double>(values.size()) + 0.5);
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

void WaitUntilExposed(TForm& form)
{
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
    QWindow* window = form.window()->windowHandle();
    while (!(window && window->isExposed()) && Clock::now() < giveUp) {
        Application->ProcessMessages();
        window = form.window()->windowHandle();
    }
    // Whatever the first show still has in hand (layout, the first paints) is done before Play.
    const Clock::time_point settled = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < settled) Application->ProcessMessages();
}

void ReportGaps(benchmark::State& state, const std::string& prefix, const std::vector<double>& gaps)
{
    state.counters[prefix + "_median_ms"] = Percentile(gaps, 0.5);
    state.counters[prefix + "_p99_ms"] = Percentile(gaps, 0.99);
    state.counters[prefix + "_max_ms"] = gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end());
}

// One playback from Play to the tick that finds no file left.
struct Run {
    Clock::time_point played;
    std::vector<Tick> ticks;
    std::vector<Clock::time_point> shown;
    bool finished = false;
};

Run PlayFolder()
{
    Application->CreateForm(Form1);
    TForm1& form = *Form1;
    form.Show();
    WaitUntilExposed(form);
    form.FileListBox1->Select(0);
    form.TrackBar1->SetPosition(kRate);

    Run run;
    run.ticks.reserve(static_cast<std::size_t>(options.frames) + 1);
    QEventLoop loop;
    const TNotifyEvent handler = form.Timer1->OnTimer;
    form.Timer1->OnTimer = [&](TObject* sender) {
        run.ticks.push_back({Clock::now(), {}});
        handler(sender);
        run.ticks.back().end = Clock::now();
        if (!form.Timer1->Enabled()) loop.quit();
    };
    // Three times the run's length: a run that has not ended by then never will.
    QTimer::singleShot(std::chrono::milliseconds(3 * options.frames * 1000 / kRate + 10000), &loop,
                       [&] { loop.quit(); });
    {
        run.played = Clock::now();
        form.Button2Click(form.Button2);
        const ShownImages images(form.Image1->widget());
        loop.exec();
        run.finished = !form.Timer1->Enabled();
        run.shown = images.times();
    }
    Application->DestroyForms();
    Form1 = nullptr;
    return run;
}

// One line a tick: the run, the tick, when it started and ended and when the image it loaded
// was first painted, in milliseconds from Play (no paint time for a tick that showed none).
void AppendTrace(const std::string& name, const Run& run)
{
    if (options.trace.empty()) return;
    static bool headed = false;
    std::FILE* file = std::fopen(options.trace.c_str(), headed ? "a" : "w");
    if (!file) throw std::runtime_error("cannot write " + options.trace);
    if (!headed) std::fputs("run,tick,start_ms,end_ms,shown_ms\n", file);
    headed = true;
    for (std::size_t i = 0; i < run.ticks.size(); ++i) {
        std::fprintf(file, "%s,%zu,%.3f,%.3f,", name.c_str(), i + 1, Milliseconds(run.ticks[i].start - run.played),
                     Milliseconds(run.ticks[i].end - run.played));
        if (i < run.shown.size()) std::fprintf(file, "%.3f", Milliseconds(run.shown[i] - run.played));
        std::fputs("\n", file);
    }
    std::fclose(file);
}

void ReportRun(benchmark::State& state, const Run& run)
{
    const std::vector<double> gaps = Gaps(run.shown);
    ReportGaps(state, "shown", gaps);
    state.counters["shown_over_50ms"] =
        static_cast<double>(std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap > kLongestGapMs; }));
    state.counters["worst_after_image"] =
        static_cast<double>(1 + std::distance(gaps.begin(), std::max_element(gaps.begin(), gaps.end())));
    state.counters["first_shown_ms"] = Milliseconds(run.shown.front() - run.played);

    std::vector<Clock::time_point> starts;
    std::vector<double> work;
    for (const Tick& tick : run.ticks) {
        starts.push_back(tick.start);
        work.push_back(Milliseconds(tick.end - tick.start));
    }
    ReportGaps(state, "tick", Gaps(starts));
    state.counters["work_p99_ms"] = Percentile(work, 0.99);
    state.counters["work_max_ms"] = *std::max_element(work.begin(), work.end());
    state.SetLabel(QGuiApplication::platformName().toStdString());
}

void BM_PlaybackGaps(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::filesystem::path previous = std::filesystem::current_path();
    const FrameFolder& folder = FolderOf(width, height);
    std::filesystem::current_path(folder.path());
    if (options.cold) folder.Evict();
    Run run;
    for (auto _ : state) run = PlayFolder();
    std::filesystem::current_path(previous);

    static int runs = 0;
    AppendTrace(std::to_string(++runs) + "-" + std::to_string(width) + "x" + std::to_string(height), run);
    if (!run.finished) return state.SkipWithError("playback did not reach the last file in time");
    if (static_cast<int>(run.shown.size()) != options.frames)
        return state.SkipWithError(
            ("painted " + std::to_string(run.shown.size()) + " of " + std::to_string(options.frames) + " images")
                .c_str());
    ReportRun(state, run);
}

BENCHMARK(BM_PlaybackGaps)
    ->ArgNames({"W", "H"})
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// --frames=N, --work=DIR, --cold and --trace=FILE are ours; the rest goes to the benchmark library.
std::vector<char*> TakeOptions(int argc, char** argv)
{
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--frames=", 0) == 0)
            options.frames = std::max(2, std::stoi(argument.substr(9)));
        else if (argument.rfind("--work=", 0) == 0)
            options.work = argument.substr(7);
        else if (argument == "--cold")
            options.cold = true;
        else if (argument.rfind("--trace=", 0) == 0)
            options.trace = argument.substr(8);
        else
            rest.push_back(argv[i]);
    }
    rest.push_back(nullptr);
    return rest;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> arguments = TakeOptions(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    try {
        Application->Initialize();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "playback_gaps_bench: %s (run it on a display, or under xvfb-run)\n", error.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// One playback tick against the floor set by the disk cache: for each frame size, the tick's
// whole work in the shown offscreen window (both loads, the conversion, the layout and the
// repaints) beside two plain reads of the same file, which is what the tick's two loads
// cannot get below.
#include <benchmark/benchmark.h>

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Unit1.h"

namespace {

struct FrameSize {
    int width;
    int height;
};
constexpr FrameSize kFrameSizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};

std::string FileNameOf(int width, int height) { return std::to_string(width) + "x" + std::to_string(height) + ".bmp"; }

// A pattern that differs from pixel to pixel, so nothing about the picture is uniform.
void WritePatternedBmp(const std::filesystem::path& path, int width, int height)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* pixel = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x, pixel += 3) {
            pixel[0] = static_cast<std::uint8_t>(x);
            pixel[1] = static_cast<std::uint8_t>(y);
            pixel[2] = static_cast<std::uint8_t>(x ^ y);
        }
    }
    bitmap.SaveToFile(path.string());
}

// Counts the paints that reach a widget and the pixels they cover, so a benchmark can tell
// that the repaint it times really drew the picture.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* watched) : watched_(watched) { watched_->installEventFilter(this); }
    ~PaintCounter() override { watched_->removeEventFilter(this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    long long paints() const { return paints_; }
    long long pixels() const { return pixels_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == watched_ && event->type() == QEvent::Paint) {
            ++paints_;
            const QRect area = static_cast<QPaintEvent*>(event)->rect();
            pixels_ += static_cast<long long>(area.width()) * area.height();
        }
        return false;
    }

private:
    QWidget* watched_;
    long long paints_ = 0;
    long long pixels_ = 0;
};

int EntryOf(const TFileListBox& list, const std::string& fileName)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.Item(i) == fileName) return i;
    throw std::runtime_error("the file list does not show " + fileName);
}

void BM_PlaybackTick(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    TForm1& form = *Form1;
    int entry = 0;
    // One tick first, so that every timed tick repaints a picture of this size, as it does
    // while a sequence of same-sized frames plays; a file it cannot show ends the benchmark here.
    try {
        entry = EntryOf(*form.FileListBox1, FileNameOf(width, height));
        PlayIndex = entry;
        form.Timer1Timer(form.Timer1);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }

    const PaintCounter counter(form.Image1->widget());
    for (auto _ : state) {
        PlayIndex = entry;
        form.Timer1Timer(form.Timer1);
    }
    if (FrameWidth != width || FrameHeight != height || PlayIndex != entry + 1) {
        state.SkipWithError("the tick did not show the file");
        return;
    }
    if (counter.paints() < 2 * static_cast<long long>(state.iterations()) || counter.pixels() == 0) {
        state.SkipWithError("the tick did not repaint the image view");
        return;
    }
    state.counters["image_paints"] =
        benchmark::Counter(static_cast<double>(counter.paints()), benchmark::Counter::kAvgIterations);
    state.counters["painted_pixels"] =
        benchmark::Counter(static_cast<double>(counter.pixels()), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 *
                            static_cast<std::int64_t>(std::filesystem::file_size(FileNameOf(width, height))));
}

void ReadWholeFile(const std::string& fileName, std::vector<char>& buffer)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + fileName);
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (got <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot read " + fileName);
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
}

void BM_TwoPlainReads(benchmark::State& state)
{
    const std::string fileName = FileNameOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<char> buffer(std::filesystem::file_size(fileName));
    for (auto _ : state) {
        ReadWholeFile(fileName, buffer);
        ReadWholeFile(fileName, buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 *
                            static_cast<std::int64_t>(buffer.size()));
}

void FrameSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"W", "H"});
    for (const FrameSize& size : kFrameSizes) benchmark->Args({size.width, size.height});
    benchmark->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PlaybackTick)->Apply(FrameSizes);
BENCHMARK(BM_TwoPlainReads)->Apply(FrameSizes);

// Medians over repetitions unless the command line asks otherwise.
std::vector<char*> WithDefaultArguments(int argc, char** argv, std::vector<std::string>& storage)
{
    bool repetitionsGiven = false;
    bool aggregatesGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        repetitionsGiven |= argument.rfind("--benchmark_repetitions", 0) == 0;
        aggregatesGiven |= argument.rfind("--benchmark_report_aggregates_only", 0) == 0 ||
                           argument.rfind("--benchmark_display_aggregates_only", 0) == 0;
    }
    if (!repetitionsGiven) storage.emplace_back("--benchmark_repetitions=5");
    if (!aggregatesGiven) storage.emplace_back("--benchmark_report_aggregates_only=true");
    std::vector<char*> arguments(argv, argv + argc);
    for (std::string& argument : storage) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    return arguments;
}

// The frames live in a folder of their own, which the window's file list shows.
class FrameFolder {
public:
    FrameFolder()
        : folder_(std::filesystem::temp_directory_path() / ("framescope-playback-bench-" + std::to_string(::getpid()))),
          previous_(std::filesystem::current_path())
    {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        for (const FrameSize& size : kFrameSizes)
            WritePatternedBmp(folder_ / FileNameOf(size.width, size.height), size.width, size.height);
        std::filesystem::current_path(folder_);
    }
    ~FrameFolder()
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    FrameFolder(const FrameFolder&) = delete;
    FrameFolder& operator=(const FrameFolder&) = delete;

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::vector<std::string> defaults;
    std::vector<char*> arguments = WithDefaultArguments(argc, argv, defaults);
    int count = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

    Application->Initialize();
    {
        const FrameFolder frames;
        Application->CreateForm(Form1);
        Form1->Show();
        Application->ProcessMessages();  // the window takes its final size
        benchmark::RunSpecifiedBenchmarks();
        Application->DestroyForms();
        Form1 = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}

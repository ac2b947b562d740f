// TMyAVI::GetFrame over every frame of four videos in order, the way the conversion asks for
// them, beside the ffmpeg command decoding the same files to bgr24. Both report the time a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "Graphics.h"
#include "Playvideo.h"

namespace {

constexpr int kFrames = 300;

struct Video {
    const char* name;
    int width;
    int height;
    const char* options;
};

const Video kVideos[] = {
    {"MotionJpeg_1280x720", 1280, 720, "-c:v mjpeg"},
    {"Mpeg4Part2_1280x720", 1280, 720, "-c:v mpeg4"},
    {"H264_1920x1080", 1920, 1080, "-c:v libx264 -pix_fmt yuv420p"},
    // 480p at 16:9: a width the scaler's vector code cannot write straight into DIB rows.
    {"H264_854x480", 854, 480, "-c:v libx264 -pix_fmt yuv420p"},
};

std::filesystem::path folder;

std::string PathOf(const Video& video) { return (folder / (std::string(video.name) + ".avi")).string(); }

void RunFfmpeg(const std::string& arguments)
{
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments;
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void MakeVideos()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "reader-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    folder = pattern;
    // Encoded on one thread: the encoders' threads change their bytes (slices, x264's choices),
    // and times compare across machines only for the same files.
    for (const Video& video : kVideos)
        RunFfmpeg("-f lavfi -i testsrc2=size=" + std::to_string(video.width) + "x" + std::to_string(video.height) +
                  ":rate=25 -frames:v " + std::to_string(kFrames) + " " + video.options + " -threads 1 '" +
                  PathOf(video) + "'");
}

void ReportTimePerFrame(benchmark::State& state)
{
    state.counters["per_frame"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void GetFrameInOrder(benchmark::State& state, const Video& video)
{
    TMyAVI reader;
    TBitmap target;
    for (auto _ : state) {
        state.PauseTiming();
        if (!reader.OpenAVIFile(PathOf(video)) || reader.FrameCount != kFrames) {
            state.SkipWithError("the video did not open");
            break;
        }
        state.ResumeTiming();
        for (int index = 0; index < reader.FrameCount; ++index) reader.GetFrame(&target, index);
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
    ReportTimePerFrame(state);
}

void FfmpegCommand(benchmark::State& state, const Video& video)
{
    for (auto _ : state) RunFfmpeg("-i '" + PathOf(video) + "' -pix_fmt bgr24 -f null -");
    ReportTimePerFrame(state);
}

void RegisterBenchmarks()
{
    for (const Video& video : kVideos) {
        benchmark::RegisterBenchmark((std::string("GetFrame/") + video.name).c_str(), GetFrameInOrder, video)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(5);
        benchmark::RegisterBenchmark((std::string("FfmpegCommand/") + video.name).c_str(), FfmpegCommand, video)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1)
            ->Repetitions(5);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MakeVideos();
    RegisterBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}

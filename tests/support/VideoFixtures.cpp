#include "VideoFixtures.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace avitest {
namespace {

// Part of every fixture folder's name: folders made before ffmpeg was held to one CPU hold
// the bytes of whatever CPUs made them, and must not be taken for these.
constexpr const char* kHowFfmpegRuns = "ffmpeg on one CPU (taskset -c)\n";

// One of the CPUs this process may use, a different one run after run, so that test processes
// side by side (ctest -j) do not all wait for the same CPU. -1 when the system does not say.
int OneOfOurCpus()
{
    cpu_set_t ours;
    CPU_ZERO(&ours);
    if (::sched_getaffinity(0, sizeof ours, &ours) != 0 || CPU_COUNT(&ours) == 0) return -1;
    static std::atomic<unsigned> turn{static_cast<unsigned>(::getpid())};
    unsigned skip = turn++ % static_cast<unsigned>(CPU_COUNT(&ours));
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &ours) && skip-- == 0) return cpu;
    return -1;
}

}  // namespace

// Encoders choose their threads from the CPUs, and their threads change their bytes: MPEG-4
// and MPEG-2 cut each picture into a slice a thread, libvpx and x264 decide otherwise (x264
// took 7 threads for 240 rows on 8 CPUs, 3 on 2), and x264 on 2 to 4 threads did not even write
// the same bytes twice. With one CPU to run on, every count chosen by itself is 1: ffmpeg's
// "-threads auto" for encoders, decoders and filters, and the choices of x264 and libvpx, all
// counted from this affinity. Putting "-threads 1" before each output instead would take
// ffmpeg's whole option grammar to find the outputs among arguments that name any number of
// inputs and outputs, quoted for the shell. A count the recipe gives (-threads 7) still holds,
// so that a fixture can be what a machine of many CPUs writes. The CPU is one of ours: under a
// taskset or a container's cpuset another would be refused.
std::string FfmpegCommand(const std::string& arguments)
{
    const int cpu = OneOfOurCpus();
    if (cpu < 0) throw std::runtime_error("no CPU to hold ffmpeg to");
    return "taskset -c " + std::to_string(cpu) + " ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments;
}

bool RunFfmpeg(const std::string& arguments) { return std::system(FfmpegCommand(arguments).c_str()) == 0; }

std::string TestSource(int width, int height)
{
    return "-f lavfi -i testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=25";
}

std::string SharedFixtureFolder(const std::string& recipe, const std::function<void(const std::string&)>& make)
{
    const std::filesystem::path root = AVITEST_FIXTURE_CACHE;
    const std::filesystem::path folder = root / std::to_string(std::hash<std::string>{}(kHowFfmpegRuns + recipe));
    if (std::filesystem::exists(folder)) return folder.string();
    // Made aside and moved into place whole, so that a folder under its final name is complete
    // even when several test processes make it at once.
    std::filesystem::create_directories(root);
    std::string draft = (root / "draft-XXXXXX").string();
    if (!::mkdtemp(draft.data())) throw std::runtime_error("cannot make a folder in " + root.string());
    make(draft);
    std::error_code lostTheRace;
    std::filesystem::rename(draft, folder, lostTheRace);
    if (lostTheRace) std::filesystem::remove_all(draft);
    return folder.string();
}

std::string MadeVideosFolder(const std::string& title, const std::vector<MadeVideo>& videos,
                             const std::function<void(const std::string& path)>& then)
{
    std::string recipe = title + "\n";
    for (const MadeVideo& video : videos) recipe += std::string(video.video) + ": " + video.make + "\n";
    return SharedFixtureFolder(recipe, [&](const std::string& draft) {
        for (const MadeVideo& video : videos) {
            const std::string command = "cd '" + draft + "' && " + FfmpegCommand(video.make + " '" + video.video + "'");
            if (std::system(command.c_str()) != 0) throw std::runtime_error(std::string("cannot make ") + video.video);
            if (then) then(draft + "/" + video.video);
        }
    });
}

bool WritePassthroughFrames(const std::string& video, const std::string& folder)
{
    std::filesystem::create_directories(folder);
    return RunFfmpeg("-i '" + video + "' -fps_mode passthrough -pix_fmt bgr24 '" + folder + "/%04d.bmp'");
}

bool WriteReferenceFrames(const std::vector<ReferenceRequest>& requests)
{
    std::string inputs, outputs;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const ReferenceRequest& request = requests[i];
        inputs += " -i '" + request.video + "'";
        outputs += " -map " + std::to_string(i) + ":v -s " + std::to_string(request.width) + "x" +
                   std::to_string(request.height) + " -fps_mode passthrough -pix_fmt bgr24 -f rawvideo '" +
                   request.frames + "'";
    }
    return RunFfmpeg(inputs + outputs);
}

std::vector<Bytes> ReadReferenceFrames(const ReferenceRequest& request)
{
    const Bytes all = ReadFile(request.frames);
    const std::size_t frameSize = static_cast<std::size_t>(request.width) * request.height * 3;
    std::vector<Bytes> frames;
    for (std::size_t at = 0; at + frameSize <= all.size(); at += frameSize)
        frames.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                            all.begin() + static_cast<std::ptrdiff_t>(at + frameSize));
    return frames;
}

int LargestDifference(const std::uint8_t* dibPixels, const Bytes& reference, int width, int height)
{
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    int largest = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* ours = dibPixels + static_cast<std::size_t>(height - 1 - y) * stride;
        const std::uint8_t* theirs = reference.data() + static_cast<std::size_t>(y) * rowBytes;
        for (std::size_t i = 0; i < rowBytes; ++i) largest = std::max(largest, std::abs(ours[i] - theirs[i]));
    }
    return largest;
}

}  // namespace avitest

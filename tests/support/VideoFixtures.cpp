/*
 * Builds test videos with ffmpeg and with steps of our own, and keeps each set in a folder named
 * by a hash of its recipe. A FixtureRecipe gathers steps, each a description and an action; no
 * action runs until Made joins the descriptions and finds no folder for them. Steps run in the
 * order they were added, so one that reads a file must come after the one that makes it. The
 * functions at the end read reference frames back and compare them with DIB pixels.
 */
#include "VideoFixtures.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace avitest {
namespace {

// Part of every fixture folder's name: folders made before ffmpeg was held to one CPU hold
// the bytes of whatever CPUs made them, and must not be taken for these.
constexpr const char* kHowFfmpegRuns = "ffmpeg on one CPU (taskset -c)\n";

// The joined words become part of the recipe text, so that changed arguments lead to another
// folder.
std::string Said(const FfmpegArguments& arguments)
{
    std::string said;
    for (const std::string& word : arguments.Words()) said += (said.empty() ? "" : " ") + word;
    return said;
}

}  // namespace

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
    // The draft lies under the same root as the final folder, so that the rename need not cross
    // file systems. mkdtemp writes the real name over the X's in place.
    std::string draft = (root / "draft-XXXXXX").string();
    if (!::mkdtemp(draft.data())) throw std::runtime_error("cannot make a folder in " + root.string());
    // An exception from make leaves before the rename, so a half-made folder never gets the final
    // name.
    make(draft);
    std::error_code lostTheRace;
    std::filesystem::rename(draft, folder, lostTheRace);
    // Renaming onto a folder that holds files fails, so the process that comes second drops its
    // draft and uses the folder already there.
    if (lostTheRace) std::filesystem::remove_all(draft);
    return folder.string();
}

FixtureRecipe::FixtureRecipe(const std::string& title) : title_(title) { }

FixtureRecipe& FixtureRecipe::Ffmpeg(const FfmpegArguments& arguments)
{
    // The arguments are captured by value, since the step runs later, in Made, when the caller's
    // may be gone.
    steps_.push_back({Said(arguments), [arguments](const std::string& folder) {
                          if (!RunFfmpeg(arguments, folder))
                              throw std::runtime_error("cannot run ffmpeg " + Said(arguments));
                      }});
    return *this;
}

FixtureRecipe& FixtureRecipe::Ffmpeg(const std::string& file, const std::string& options)
{
    const FfmpegArguments arguments = Options(options).File(file);
    steps_.push_back({file + ": " + options, [arguments, file](const std::string& folder) {
                          if (!RunFfmpeg(arguments, folder)) throw std::runtime_error("cannot make " + file);
                      }});
    return *this;
}

FixtureRecipe& FixtureRecipe::Ffmpeg(const std::vector<MadeVideo>& videos)
{
    for (const MadeVideo& video : videos) Ffmpeg(video.video, video.make);
    return *this;
}

FixtureRecipe& FixtureRecipe::Ours(const std::string& what, const std::function<void(const std::string& folder)>& step)
{
    steps_.push_back({what, step});
    return *this;
}

FixtureRecipe& FixtureRecipe::Joined(const std::vector<std::string>& parts, const std::string& into)
{
    std::string said = into + ": joined of";
    for (const std::string& part : parts) said += " " + part;
    return Ours(said, [parts, into](const std::string& folder) {
        Bytes joined;
        for (const std::string& part : parts) {
            const Bytes bytes = ReadFile(folder + "/" + part);
            // ReadFile gives nothing for a file it cannot read, so this catches an absent part as
            // well as an empty one.
            if (bytes.empty()) throw std::runtime_error("nothing to join in " + part);
            joined.insert(joined.end(), bytes.begin(), bytes.end());
        }
        WriteFile(folder + "/" + into, joined);
    });
}

FixtureRecipe& FixtureRecipe::CutOff(const std::string& from, const std::string& into, int kept, int of)
{
    const std::string said = into + ": the first " + std::to_string(kept) + "/" + std::to_string(of) + " of " + from;
    return Ours(said, [from, into, kept, of](const std::string& folder) {
        Bytes bytes = ReadFile(folder + "/" + from);
        if (bytes.empty()) throw std::runtime_error("nothing to cut off in " + from);
        // Multiplying before dividing keeps the fraction: 1000 bytes with kept 2 and of 3 leave
        // 666.
        bytes.resize(bytes.size() * static_cast<std::size_t>(kept) / static_cast<std::size_t>(of));
        WriteFile(folder + "/" + into, bytes);
    });
}

FixtureRecipe& FixtureRecipe::TheirFrames(const std::string& video)
{
    steps_.push_back({"the ffmpeg command's frames of " + video, [video](const std::string& folder) {
                          const std::string path = folder + "/" + video;
                          if (!WritePassthroughFrames(path, path + ".frames"))
                              throw std::runtime_error("ffmpeg cannot extract " + video);
                      }});
    return *this;
}

FixtureRecipe& FixtureRecipe::ReferenceFrames(const std::vector<ReferenceRequest>& requests)
{
    FfmpegArguments arguments;
    // One ffmpeg run decodes all the videos. The -map options count inputs from zero in this
    // order, so request 1 must map 1:v to get its own video.
    for (const ReferenceRequest& request : requests) arguments.Input(request.video);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const ReferenceRequest& request = requests[i];
        arguments
            .Options("-map " + std::to_string(i) + ":v -s " + std::to_string(request.width) + "x" +
                     std::to_string(request.height) + " -fps_mode passthrough -pix_fmt bgr24 -f rawvideo")
            .File(request.frames);
    }
    return Ffmpeg(arguments);
}

std::string FixtureRecipe::Made() const
{
    // This text is the cache key. An Ours step whose code changes needs a new description too, or
    // the old folder is found and used again.
    std::string recipe = title_ + "\n";
    for (const Step& step : steps_) recipe += step.said + "\n";
    return SharedFixtureFolder(recipe, [this](const std::string& draft) {
        for (const Step& step : steps_) step.run(draft);
    });
}

std::string MadeVideosFolder(const std::string& title, const std::vector<MadeVideo>& videos)
{
    return FixtureRecipe(title).Ffmpeg(videos).Made();
}

bool WritePassthroughFrames(const std::string& video, const std::string& folder)
{
    std::filesystem::create_directories(folder);
    return RunFfmpeg(Input(video).Options("-fps_mode passthrough -pix_fmt bgr24").File(folder + "/%04d.bmp"));
}

std::vector<Bytes> ReadReferenceFrames(const std::string& folder, const ReferenceRequest& request)
{
    const Bytes all = ReadFile(folder + "/" + request.frames);
    const std::size_t frameSize = static_cast<std::size_t>(request.width) * request.height * 3;
    std::vector<Bytes> frames;
    // A trailing part shorter than a frame is left out: at 160 x 120 a frame is 57600 bytes, so
    // 120000 bytes give two frames.
    for (std::size_t at = 0; at + frameSize <= all.size(); at += frameSize)
        frames.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                            all.begin() + static_cast<std::ptrdiff_t>(at + frameSize));
    return frames;
}

int LargestDifference(const std::uint8_t* dibPixels, const Bytes& reference, int width, int height)
{
    // DIB rows are padded to a multiple of four bytes, while the reference rows are packed: width
    // 5 has 15 colour bytes in a stride of 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    int largest = 0;
    for (int y = 0; y < height; ++y) {
        // The DIB holds its bottom row first and the reference its top row, so for height 120
        // reference row 0 meets DIB row 119.
        const std::uint8_t* ours = dibPixels + static_cast<std::size_t>(height - 1 - y) * stride;
        const std::uint8_t* theirs = reference.data() + static_cast<std::size_t>(y) * rowBytes;
        for (std::size_t i = 0; i < rowBytes; ++i) largest = std::max(largest, std::abs(ours[i] - theirs[i]));
    }
    return largest;
}

}  // namespace avitest

#include "VideoFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace avitest {

bool RunFfmpeg(const std::string& arguments) {
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments;
    return std::system(command.c_str()) == 0;
}

std::string TestSource(int width, int height) {
    return "-f lavfi -i testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=25";
}

std::string SharedFixtureFolder(const std::string& recipe, const std::function<void(const std::string&)>& make) {
    const std::filesystem::path root = AVITEST_FIXTURE_CACHE;
    const std::filesystem::path folder = root / std::to_string(std::hash<std::string>{}(recipe));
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

bool WritePassthroughFrames(const std::string& video, const std::string& folder) {
    std::filesystem::create_directories(folder);
    return RunFfmpeg("-i '" + video + "' -fps_mode passthrough -pix_fmt bgr24 '" + folder + "/%04d.bmp'");
}

bool WriteReferenceFrames(const std::vector<ReferenceRequest>& requests) {
    std::string inputs, outputs;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const ReferenceRequest& request = requests[i];
        inputs += " -i '" + request.video + "'";
        outputs += " -map " + std::to_string(i) + ":v -s " + std::to_string(request.width) + "x" +
                   std::to_string(request.height) + " -fps_mode passthrough -pix_fmt bgr24 -f rawvideo '" + request.frames + "'";
    }
    return RunFfmpeg(inputs + outputs);
}

std::vector<Bytes> ReadReferenceFrames(const ReferenceRequest& request) {
    const Bytes all = ReadFile(request.frames);
    const std::size_t frameSize = static_cast<std::size_t>(request.width) * request.height * 3;
    std::vector<Bytes> frames;
    for (std::size_t at = 0; at + frameSize <= all.size(); at += frameSize)
        frames.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at), all.begin() + static_cast<std::ptrdiff_t>(at + frameSize));
    return frames;
}

int LargestDifference(const std::uint8_t* dibPixels, const Bytes& reference, int width, int height) {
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

#include "UnreadableText.h"

namespace {

// Scattered frames could make a line of thousands of numbers: the first runs say enough.
constexpr std::size_t kRunsNamed = 8;

std::string Numbers(const UnreadableFrames& frames)
{
    const auto& runs = frames.Runs();
    std::string numbers;
    for (std::size_t i = 0; i < runs.size() && i < kRunsNamed; ++i) {
        const auto [first, last] = runs[i];
        if (i > 0) numbers += ", ";
        numbers += std::to_string(first);
        if (last > first) numbers += "–" + std::to_string(last);
    }
    if (runs.size() > kRunsNamed) numbers += ", …";
    return numbers;
}

}  // namespace

std::string UnreadableText(const UnreadableFrames& frames)
{
    const int count = frames.Count();
    const int withoutFile = frames.WithoutFile();
    const bool one = count == 1;
    std::string text =
        std::to_string(count) + (one ? " frame (" : " frames (") + Numbers(frames) + ") could not be read; ";
    const int repeated = count - withoutFile;
    if (withoutFile == 0) return text + (one ? "its file repeats" : "each file repeats") + " the frame before";
    if (repeated == 0)
        return text + (one ? "it has no file" : "they have no files") + ": no frame before could be read";
    const std::string first =
        withoutFile == 1 ? "the first has no file" : "the first " + std::to_string(withoutFile) + " have no files";
    return text + first + ", no frame before could be read; each file of the other " + std::to_string(repeated) +
           " repeats the frame before";
}

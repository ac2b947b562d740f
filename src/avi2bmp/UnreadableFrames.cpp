#include "UnreadableFrames.h"

namespace {

// Scattered frames could make a line of thousands of numbers: the first runs say enough.
constexpr std::size_t kRunsNamed = 8;

}  // namespace

void UnreadableFrames::Add(int number, bool fileWritten)
{
    ++count_;
    if (!fileWritten) ++withoutFile_;
    if (!runs_.empty() && runs_.back().second + 1 == number)
        runs_.back().second = number;
    else
        runs_.emplace_back(number, number);
}

std::string UnreadableFrames::Numbers() const
{
    std::string numbers;
    for (std::size_t i = 0; i < runs_.size() && i < kRunsNamed; ++i) {
        const auto [first, last] = runs_[i];
        if (i > 0) numbers += ", ";
        numbers += std::to_string(first);
        if (last > first) numbers += "–" + std::to_string(last);
    }
    if (runs_.size() > kRunsNamed) numbers += ", …";
    return numbers;
}

std::string UnreadableFrames::Description() const
{
    const bool one = count_ == 1;
    std::string text = std::to_string(count_) + (one ? " frame (" : " frames (") + Numbers() + ") could not be read; ";
    const int repeated = count_ - withoutFile_;
    if (withoutFile_ == 0) return text + (one ? "its file repeats" : "each file repeats") + " the frame before";
    if (repeated == 0)
        return text + (one ? "it has no file" : "they have no files") + ": no frame before could be read";
    const std::string first =
        withoutFile_ == 1 ? "the first has no file" : "the first " + std::to_string(withoutFile_) + " have no files";
    return text + first + ", no frame before could be read; each file of the other " + std::to_string(repeated) +
           " repeats the frame before";
}

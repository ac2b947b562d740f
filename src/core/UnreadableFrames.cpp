/*
 * Merges frame numbers into runs as they are added, and prints the first runs as text.
 */
#include "UnreadableFrames.h"

namespace {

constexpr std::size_t kRunsNamed = 8;

}  // namespace

void UnreadableFrames::Add(int number, bool fileWritten)
{
    ++count_;
    if (!fileWritten) ++withoutFile_;
    // Only the last run can grow, so numbers must come in ascending order: 7, 8, 9 make one run,
    // but 7, 9, 8 three.
    if (!runs_.empty() && runs_.back().second + 1 == number)
        runs_.back().second = number;
    else
        runs_.emplace_back(number, number);
}

std::string RunList(const UnreadableFrames& frames, std::string_view separator)
{
    const auto& runs = frames.Runs();
    std::string list;
    for (std::size_t i = 0; i < runs.size() && i < kRunsNamed; ++i) {
        const auto [first, last] = runs[i];
        if (i > 0) list += separator;
        list += std::to_string(first);
        if (last > first) list += "–" + std::to_string(last);
    }
    // Eight runs print whole; a ninth shows only as the ellipsis.
    if (runs.size() > kRunsNamed) list += std::string(separator) + "…";
    return list;
}

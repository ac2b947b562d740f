#pragma once
// The frames of a video that could not be read or decoded, as runs of neighbours, and how many
// of them had no file: the window and the converter each put them into words of their own,
// around one list of their numbers.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class UnreadableFrames {
public:
    // number: the frame's number in the video (1 is the first); fileWritten: whether its file
    // was written, repeating the frame before, or left out, since no frame before it could be read.
    void Add(int number, bool fileWritten);

    int Count() const { return count_; }
    // Those left out come first: every frame after one that could be read has its file.
    int WithoutFile() const { return withoutFile_; }
    // The first and last number of each run of neighbours, in order.
    const std::vector<std::pair<int, int>>& Runs() const { return runs_; }

private:
    std::vector<std::pair<int, int>> runs_;
    int count_ = 0;
    int withoutFile_ = 0;
};

// The runs as a list of numbers, a run of neighbours as its first and last ("3", "7–9"), each
// language with its own separator between them: "3、7–9" in the window, "3, 7–9" in the
// converter. Scattered frames could make thousands of numbers: the first runs say enough, and an
// ellipsis tells of the rest.
std::string RunList(const UnreadableFrames& frames, std::string_view separator);

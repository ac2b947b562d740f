#pragma once
// The frames of a video that could not be read or decoded, as runs of neighbours, and how many
// of them had no file: the window and the converter each put them into words of their own.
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

#pragma once
// The frames of a video that could not be read or decoded, and what their files hold instead,
// in words for the user.
#include <string>
#include <utility>
#include <vector>

class UnreadableFrames {
public:
    // number: the frame's number in the video (1 is the first); fileWritten: whether its file
    // was written, repeating the frame before, or left out, since no frame before it could be read.
    void Add(int number, bool fileWritten);

    int Count() const { return count_; }
    // "8 frames (13–20) could not be read; each file repeats the frame before"
    std::string Description() const;

private:
    std::string Numbers() const;

    std::vector<std::pair<int, int>> runs_;  // first and last number of each run of neighbours
    int count_ = 0;
    int withoutFile_ = 0;
};

#pragma once
// The frames a conversion writes, listed instead of written: one line a file, tab-separated,
// under one header line: the file's name, the frame's number and time (as --from and --to take
// them), whether it is a key frame, its picture's type, and whether the file holds the frame's
// own picture, repeats the one before, or is not written, no picture having come before it.
#include <string>

#include "FrameChoice.h"

struct Listing {
    enum class Outcome { Listed, Failed, Interrupted, NoSuchFrames };
    Outcome outcome = Outcome::Listed;
    std::string rows;  // each ending in a newline
    std::string error;  // for Failed and NoSuchFrames: the cause, in words
};

// The header line, with its newline.
std::string FrameTableHeader();

// cpus: those its decoder may keep busy where the frames must be decoded.
Listing ListFrames(const std::string& video, const FrameChoice& choice, int cpus);

#pragma once
// What the frames of a video are handed to, one file after the other.
#include <functional>
#include <memory>

#include "FrameBuffer.h"

// Given, for file 0 to files - 1 in turn, its frame, or null when that frame could not be read;
// false to stop. Where the video's frames end before the last file, the files after them are
// not given.
using FrameTaker = std::function<bool(int file, std::shared_ptr<const FrameBuffer> frame)>;

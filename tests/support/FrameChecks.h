#pragma once
// Our frames, read through the video-file layer, against the ffmpeg command's decoding of the
// same video.
#include <gtest/gtest.h>

#include <vector>

#include "Files.h"
#include "OpenedVideo.h"

namespace avitest {

// libswscale converts our frames and ffmpeg's alike; rounding may still differ by a step or so.
constexpr int kTolerance = 2;

enum class Reading {
    WithTheVideosReader,  // one reader for all the frames, as playing does
    WithANewReaderEach,   // a reader of its own for each frame, as the program's single frames are
};

// Each frame at these positions must come, in the video's asked-for size, and differ from
// ffmpeg's frame there (reference[position]) by no more than kTolerance in any colour value.
// Every frame that does not is named, with how it failed.
::testing::AssertionResult FramesMatch(const OpenedVideo& video, const std::vector<Bytes>& reference,
                                       const std::vector<int>& positions,
                                       Reading reading = Reading::WithTheVideosReader);

// Every position of the video's stream, in order.
std::vector<int> AllPositions(const OpenedVideo& video);

}  // namespace avitest

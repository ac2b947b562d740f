#pragma once
// An AVI stream's chunks as the ffmpeg command's frames. A copy of H.264 from MP4 keeps the
// codec's unit of time, a field, so that its header counts twice the frames and an empty chunk
// follows each picture; the ffmpeg command writes frames at the rate FFmpeg finds the pictures
// come at, one for every so many chunks, as it does for any AVI whose header's rate is a whole
// multiple of that. The window plays the header's rate, a frame for each chunk.
#include <cstdint>

#include "ChosenFrames.h"

struct AviFrameStep {
    int chunks = 1;  // a frame for every so many chunks
    // Frame n on view from n * scale / rate seconds.
    std::uint32_t rate = 0;
    std::uint32_t scale = 0;
};

// From the header's rate and scale and FFmpeg's frame rate (0/0 where it finds none).
AviFrameStep AviFrameStepOf(std::uint32_t rate, std::uint32_t scale, int frameRateNum, int frameRateDen);
// The frames of so many chunks.
int FramesOfChunks(int chunks, const AviFrameStep& step);
// The chunks the frames chosen lie at.
ChosenFrames ChunksOf(const ChosenFrames& frames, const AviFrameStep& step);

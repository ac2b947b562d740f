#include "AviFrameStep.h"

#include <algorithm>
#include <climits>

AviFrameStep AviFrameStepOf(std::uint32_t rate, std::uint32_t scale, int frameRateNum, int frameRateDen)
{
    const AviFrameStep header{1, rate, scale};
    if (rate == 0 || scale == 0 || frameRateNum <= 0 || frameRateDen <= 0) return header;
    // rate / scale = chunks * num / den, in whole numbers: 64 bits hold each product.
    const std::uint64_t chunkRate = static_cast<std::uint64_t>(rate) * static_cast<std::uint32_t>(frameRateDen);
    const std::uint64_t frameRate = static_cast<std::uint64_t>(scale) * static_cast<std::uint32_t>(frameRateNum);
    if (chunkRate % frameRate != 0 || chunkRate / frameRate < 2 || chunkRate / frameRate > 0x7FFFFFFF) return header;
    return {static_cast<int>(chunkRate / frameRate), static_cast<std::uint32_t>(frameRateNum),
            static_cast<std::uint32_t>(frameRateDen)};
}

int FramesOfChunks(int chunks, const AviFrameStep& step) { return chunks / step.chunks + (chunks % step.chunks != 0); }

ChosenFrames ChunksOf(const ChosenFrames& frames, const AviFrameStep& step)
{
    // A step past the last chunk chooses the first frame alone, however far it reaches.
    const auto every = std::min<std::int64_t>(static_cast<std::int64_t>(frames.every) * step.chunks, INT_MAX);
    return {frames.first * step.chunks, frames.last * step.chunks, static_cast<int>(every)};
}

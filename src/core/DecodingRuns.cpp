/*
 * Walks the chosen frames in file order, comparing each one's key frame with the frame before, to
 * average the decoding per jump or cut the files into runs.
 */
#include "DecodingRuns.h"

#include <algorithm>
#include <cstdint>
#include <vector>

int FramesPerRun(const ChosenFrames& frames, int files, int readAhead,
                 const std::function<int(int)>& keyFrameAtOrBefore)
{
    std::int64_t decoded = 0;
    std::int64_t runs = 0;
    std::int64_t reached = -1;
    for (int file = 0; file < files; ++file) {
        const int position = frames.PositionOf(file);
        const int key = keyFrameAtOrBefore(position);
        // With readAhead 10, frames 0 and 100 and key frames 0 and 90, 90 > 0 + 10 counts a second
        // run: 1 + 11 frames over 2 runs give 6.
        if (runs == 0 || key > reached + readAhead) {
            ++runs;
            decoded += position - key + 1;
        } else {
            decoded += position - reached;
        }
        reached = position;
    }
    return runs == 0 ? 1 : static_cast<int>(std::max<std::int64_t>(decoded / runs, 1));
}

std::vector<FileRun> RunsOf(const ChosenFrames& frames, int files, const std::function<int(int)>& keyFrameAtOrBefore)
{
    std::vector<FileRun> runs;
    for (int file = 0; file < files; ++file) {
        // No read-ahead allowance here, unlike FramesPerRun.
        const bool startsAnew = file == 0 || keyFrameAtOrBefore(frames.PositionOf(file)) > frames.PositionOf(file - 1);
        if (startsAnew)
            runs.push_back({file, file + 1});
        else
            runs.back().end = file + 1;
    }
    return runs;
}

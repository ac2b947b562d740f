#include "DecodingRuns.h"

#include <algorithm>
#include <cstdint>

int FramesPerRun(const ChosenFrames& frames, int files, int readAhead,
                 const std::function<int(int)>& keyFrameAtOrBefore)
{
    std::int64_t decoded = 0;
    std::int64_t runs = 0;
    std::int64_t reached = -1;
    for (int file = 0; file < files; ++file) {
        const int position = frames.PositionOf(file);
        const int key = keyFrameAtOrBefore(position);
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

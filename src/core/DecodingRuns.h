#pragma once
// How a reader decodes the chosen frames: on from the frame before, or, where the key frame
// before a frame lies further on than the reader reads ahead anyway, from that key frame after
// a jump.
#include <functional>
#include <vector>

#include "ChosenFrames.h"

// The frames decoded from one jump to the next, on average over the first files chosen frames,
// at least 1, for a reader that reads readAhead frames past the one it decodes.
// keyFrameAtOrBefore: the position from which a jump decodes up to a position.
int FramesPerRun(const ChosenFrames& frames, int files, int readAhead,
                 const std::function<int(int)>& keyFrameAtOrBefore);

// Files first to end - 1, whose frames decode on from the key frame at or before the first's.
struct FileRun {
    int first;
    int end;
};

// The first files chosen frames cut into runs, in file order, each starting where the key frame
// of a file's frame lies past the frame before it: decoding on to it costs as much as a jump
// there, so a reader of its own can decode it while another decodes the run before. Every file
// of a stream of key frames is a run of its own.
std::vector<FileRun> RunsOf(const ChosenFrames& frames, int files, const std::function<int(int)>& keyFrameAtOrBefore);

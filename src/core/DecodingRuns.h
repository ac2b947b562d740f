#pragma once
// How a reader decodes the chosen frames: on from the frame before, or, where the key frame
// before a frame lies further on than the reader reads ahead anyway, from that key frame after
// a jump.
#include <functional>

#include "ChosenFrames.h"

// The frames decoded from one jump to the next, on average over the first files chosen frames,
// at least 1, for a reader that reads readAhead frames past the one it decodes.
// keyFrameAtOrBefore: the position from which a jump decodes up to a position.
int FramesPerRun(const ChosenFrames& frames, int files, int readAhead,
                 const std::function<int(int)>& keyFrameAtOrBefore);

#pragma once
// The frames chosen of one video, as positions counted from 0.
struct ChosenFrames {
    int first = 0;
    int last = -1;  // inclusive; below first when the video has no frames
    int every = 1;

    int Count() const { return last < first ? 0 : (last - first) / every + 1; }
    int PositionOf(int file) const { return first + file * every; }
};

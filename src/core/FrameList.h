#pragma once
// Which frame each file of a conversion holds, told without writing any: its number, whether it
// is a key frame, its picture's type, and whether the file holds a picture of its own.
#include <vector>

struct ListedFrame {
    // Own: the frame's own picture. Repeat: the file holds the picture before it (an empty
    // chunk, a chunk that gives no picture, a frame that could not be read). None: no file, since
    // no picture came before it.
    enum class Picture { Own, Repeat, None };
    int position = 0;  // the frame's, from 0
    Picture picture = Picture::Own;
    bool keyFrame = false;
    // As FFmpeg's tools name it ('I', 'P', 'B', ...); '-' where it is not known without decoding.
    char pictureType = '-';
};

struct FrameList {
    // One for each file in turn; fewer where the video's frames end first.
    std::vector<ListedFrame> frames;
    // Asked to stop before the last.
    bool stopped = false;
};

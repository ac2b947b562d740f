#pragma once
// Which frames of a video become files: a range given by frame numbers or times, and a step.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChosenFrames.h"
#include "FrameTimeline.h"

// A point of a video as the command line names it: a frame number (1 is the first frame, as in
// the file names) or a time, the frame on view then.
struct FramePoint {
    std::optional<std::int64_t> number;
    std::int64_t nanoseconds = 0;  // when no number is given
    std::string text;  // as given, for messages
};

// "2701", "90s", "90.5", "1:30", "00:01:30.5"; nullopt for anything else, frame 0 included. A
// whole number is a frame's; with a decimal point, seconds.
std::optional<FramePoint> ParseFramePoint(const std::string& text);

struct FrameChoice {
    std::optional<FramePoint> from;
    std::optional<FramePoint> to;  // inclusive
    int every = 1;
    bool all = false;  // a file for every chosen frame, beyond the window's limit

    bool Given() const { return from || to || every != 1; }
    // Whether a point is given as a time rather than a frame number.
    bool ByTime() const { return (from && !from->number) || (to && !to->number); }
};

struct ChoiceForVideo {
    ChosenFrames frames;
    std::string error;  // why the choice fits no frame of this video
};

// The frames of a video; --to beyond the last frame stops at the last frame. A time gives the
// frame on view then: at a steady rate, by the rate; else by the frames' own times. Where those
// go back, so that a time names no one frame, only frame numbers are taken.
ChoiceForVideo ChooseFrames(const FrameChoice& choice, const FrameTimeline& timeline);

// The files a conversion writes of the frames chosen: the window's at most 999, or with --all
// one for every chosen frame; and the digits of their names.
int FilesFor(const ChosenFrames& frames, const FrameChoice& choice);
int FrameNameDigitsFor(int files, const FrameChoice& choice);

// The time of the frame at position, in seconds from the first frame's, written so that --from
// and --to given it choose that frame: its own time rounded up to the millisecond, with more
// decimals where that would reach the next frame. Nullopt where times go back, so that no time
// names one frame.
std::optional<std::string> TimeChoosing(int position, const FrameTimeline& timeline);

// Which frames files 1 to count hold, in words: "frames 2701–3699", "every 10th of 1–9981".
std::string DescribeFrames(const ChosenFrames& frames, int count);

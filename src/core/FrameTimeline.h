#pragma once
// When the frames of a video are on view, as far as it can be known before they are decoded.
#include <cstdint>
#include <optional>
#include <vector>

struct FrameTimeline {
    // How many frames there are: in AVI files the index's count, of chunks or of the groups of
    // chunks a frame spans (AviFrameStep.h); in other containers at most
    // so many, since only the decoder says which packets give a frame.
    int count = 0;
    // AVI files: a steady rate, frame n on view from n * scale / rate seconds (the header's, or
    // FFmpeg's where a frame spans several chunks).
    std::uint32_t rate = 0;
    std::uint32_t scale = 0;
    // Other containers, where the frames' times are in order: each frame's own, in nanoseconds
    // from the first frame's, and when the last one's time on view ends.
    std::vector<std::int64_t> times;
    std::int64_t endTime = 0;
    // Other containers: how long the frames are on view altogether, in nanoseconds, whatever
    // order their times are in; 0 where the file does not say.
    std::int64_t duration = 0;
    // Where times go back (joined recordings), so that a time names no one frame: the position
    // of the first frame whose time does.
    std::optional<int> timeGoesBackAt;
    // Where the file ends before the frames its header lists (a copy cut off part-way): the
    // frames listed, and those in the file.
    std::int64_t framesListed = 0;
    std::int64_t framesInFile = 0;
    // Where the display matrix turns by an angle that is not a quarter turn, so that the frames
    // are written unturned: its clockwise degrees.
    std::optional<int> unturnedDegrees;

    bool SteadyRate() const { return rate > 0 && scale > 0; }
    // Frames a second on average: the steady rate, or the frames over their duration; 0 where
    // neither is known.
    double AverageRate() const
    {
        if (SteadyRate()) return static_cast<double>(rate) / scale;
        return duration > 0 ? count * 1e9 / static_cast<double>(duration) : 0;
    }
};

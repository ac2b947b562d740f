#pragma once
// A stream's display matrix applied to its frames as the ffmpeg command applies it by default:
// a quarter turn as a transposition with the size swapped, a half turn or a mirror as flips.
// The pixels move in the decoder's own pixel format, before any colour conversion, so that
// frames match the command's byte for byte.
#include "FFmpegHandles.h"
#include "VideoFault.h"

namespace avifile {

class DisplayRotation {
public:
    // From the stream's display matrix; none without one, or for angles other than quarter turns.
    explicit DisplayRotation(const AVStream& stream);

    bool None() const { return !transpose_ && !hflip_ && !vflip_; }
    bool SwapsSize() const { return transpose_; }

    // into: a frame of its own, holding the turned pixels; frame: as decoded. False with the
    // cause in fault when the frame's pixel format does not allow it.
    bool Apply(const AVFrame& frame, AVFrame& into, VideoFault& fault) const;

private:
    bool transpose_ = false;
    // With a transposition: whether the source rows, and the source columns, are taken in
    // reverse, as the transpose filter's clock and counter-clockwise directions do.
    bool reverseRows_ = false;
    bool reverseColumns_ = false;
    bool hflip_ = false;
    bool vflip_ = false;
};

}  // namespace avifile

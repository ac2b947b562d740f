#pragma once
// A stream's display matrix applied to its frames as the ffmpeg command applies it by default:
// a quarter turn as a transposition with the size swapped, a half turn or a mirror as flips.
// The pixels move in the decoder's own pixel format where the command's filters take that
// format, before any colour conversion, so that frames match the command's byte for byte.
// Where they do not, the command's filter graph converts the frames to the bgr24 of its output
// before moving them, and so does ConvertTurned: for a quarter turn, chroma subsampled one way only
// (4:2:2, 4:1:1), which cannot keep its subsampling turned, palettes and 1-bit pixels; for a
// half turn or a sideways mirror, packed 4:2:2 (YUYV) and 1-bit pixels.
#include "DibConverter.h"
#include "FFmpegHandles.h"
#include "VideoFault.h"

#include <cstdint>
#include <optional>

namespace avifile {

class DisplayRotation {
public:
    // From the stream's display matrix; none without one, or for angles other than quarter turns.
    explicit DisplayRotation(const AVStream& stream);
    // The same turn, with working memory of its own: one for each thread that turns frames.
    DisplayRotation(const DisplayRotation& other);
    DisplayRotation& operator=(const DisplayRotation&) = delete;

    bool None() const { return !transpose_ && !hflip_ && !vflip_; }
    bool SwapsSize() const { return transpose_; }

    // The matrix's clockwise angle in whole degrees, as the ffmpeg command rounds it, where that
    // is no quarter turn and the command turns its frames by that angle (in the frame's own size,
    // with black corners); the frames are left unturned here. None where the command writes the
    // frames upright or turns them by quarter turns and flips as ConvertTurned does.
    std::optional<int> UnturnedDegrees() const { return unturned_; }

    // Whether ConvertTurned takes frames of frame's pixel format and size; false with the cause in
    // fault. It reads no pixels: the thread that decodes asks, and leaves the turn itself to the
    // one that converts.
    bool Takes(const AVFrame& frame, VideoFault& fault) const;

    // frame, as decoded, turned and converted by converter to width x height into the DIB rows at
    // pixels, as DibConverter::ConvertInto writes them. turned: a frame of its own, which holds
    // the turned pixels, kept for the next frame. False with the cause in fault when the frame's
    // pixel format does not allow it, or the conversion fails. The conversion that some formats
    // need first is kept between calls: one object serves one thread at a time.
    bool ConvertTurned(const AVFrame& frame, AVFrame& turned, DibConverter& converter, int width, int height,
                       std::uint8_t* pixels, VideoFault& fault) const;

private:
    bool transpose_ = false;
    // With a transposition: whether the source rows, and the source columns, are taken in
    // reverse, as the transpose filter's clock and counter-clockwise directions do.
    bool reverseRows_ = false;
    bool reverseColumns_ = false;
    bool hflip_ = false;
    bool vflip_ = false;
    std::optional<int> unturned_;

    mutable DibConverter converter_;
    mutable BufferPtr converted_;  // the pixels of the last frame converted, as DIB rows
};

}  // namespace avifile

#pragma once
// Frames of one video stream by their position in display order. The decoder's state lives
// here between calls, so frames asked for in order cost one decode each; a jump backwards, or
// past the next key frame, seeks to the key frame at or before it and decodes forward.
#include "Demuxer.h"
#include "FFmpegHandles.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace avifile {

class VideoDecoder {
public:
    // firstTimestamp: the demuxer's timestamp of position 0. maxWidth x maxHeight bounds what
    // the decoder may allocate, whatever a damaged frame claims. Null when FFmpeg has no
    // decoder for the stream's codec or cannot open one, with fault set to its error code
    // (AVERROR_DECODER_NOT_FOUND for the first). threads: 0 for FFmpeg's own choice from the cores.
    static std::unique_ptr<VideoDecoder> Open(Demuxer& demuxer, std::int64_t firstTimestamp, int maxWidth,
                                              int maxHeight, int threads, int& fault);

    // The frame on view at position; an empty chunk repeats the frame before it. Null when that
    // frame cannot be read or decoded; Fault then says why. Valid until the next call.
    const AVFrame* FrameAt(std::int64_t position);
    // FFmpeg's error code for the last FrameAt that gave null: the first failure met on the
    // way there (a packet refused, a picture that did not decode, a read or a seek that
    // failed), the end of the file only when nothing failed before it. 0 when nothing failed
    // and still no frame lands at that position.
    int Fault() const { return fault_; }

private:
    VideoDecoder(Demuxer& demuxer, CodecContextPtr codec, std::int64_t firstTimestamp);

    void LearnDecoderDelay();
    const AVFrame* DecodeUpTo(std::int64_t position);
    bool DecodeNext();
    bool Feed();
    std::int64_t PositionOf(const AVFrame& frame);
    bool WorthSeeking(std::int64_t position) const;
    void Seek(std::int64_t position);
    void Note(int fault);

    Demuxer& demuxer_;
    CodecContextPtr codec_;
    PacketPtr packet_;
    std::int64_t firstTimestamp_;
    // How many packets a frame comes out after its own: frames carry the timestamp of the
    // packet that was fed when they came out, whatever order the codec stores pictures in.
    // Counted in packets, not in timestamps, since empty chunks need not lie evenly between them.
    std::optional<std::ptrdiff_t> delay_;

    FramePtr shown_;  // the frame last reached, at shownAt_
    std::optional<std::int64_t> shownAt_;
    FramePtr ahead_;  // decoded already but not yet reached, at aheadAt_
    std::optional<std::int64_t> aheadAt_;

    // Since the last seek: the position of the first packet the decoder took, of the last fed, and of the
    // last frame out; whether the decoder has been told the stream ended.
    std::optional<std::int64_t> runStart_;
    std::int64_t lastFed_ = -1;
    std::int64_t lastOut_ = -1;
    bool draining_ = false;
    // The positions of the packets fed since the run started whose pictures have not come out,
    // in the order fed: what a frame's timestamp counts back from, and where the frames drained
    // at the stream's end, which carry none, belong.
    std::deque<std::int64_t> unplaced_;
    int fault_ = 0;  // since FrameAt was called
};

}  // namespace avifile

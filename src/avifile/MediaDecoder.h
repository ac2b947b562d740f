#pragma once
// Frames of a video in any container by their position, each decoded frame at the position of
// its timestamp, turned as the stream's display matrix says. As for AVI streams, frames asked
// for in order cost one decode each; a jump backwards, or past the next key frame, goes to the
// key frame before it and decodes forward.
#include "DisplayRotation.h"
#include "FFmpegHandles.h"
#include "MediaDemuxer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace avifile {

class MediaDecoder {
public:
    // threads: 0 for FFmpeg's own choice from the cores. Null with the cause in error.
    static std::unique_ptr<MediaDecoder> Open(MediaDemuxer& demuxer, int threads, std::string& error);

    // The frame at position (from 0), turned for display. Null when no frame lands there; why
    // is LastError's. Valid until the next call.
    const AVFrame* FrameAt(int position);
    const DisplayRotation& Rotation() const { return rotation_; }
    // FFmpeg's words, or ours, for the last packet or frame that failed.
    const std::string& LastError() const { return lastError_; }

private:
    MediaDecoder(MediaDemuxer& demuxer, CodecContextPtr codec);

    const AVFrame* DecodeUpTo(int position);
    bool DecodeNext();
    bool Feed();
    int PositionOf(const AVFrame& frame);
    bool WorthGoing(int position) const;
    void GoTo(std::int64_t packet);
    const AVFrame* Turned(const AVFrame& frame);

    MediaDemuxer& demuxer_;
    CodecContextPtr codec_;
    PacketPtr packet_;
    DisplayRotation rotation_;

    FramePtr shown_;  // the frame last reached, at shownAt_
    std::optional<int> shownAt_;
    FramePtr ahead_;  // decoded already but not yet reached, at aheadAt_
    std::optional<int> aheadAt_;
    FramePtr turned_;  // shown_ turned, in memory of its own for each frame

    // Since the last jump: the packet decoding started from, the position of the last frame
    // out, and whether the decoder has been told the stream ended.
    std::int64_t runStart_ = 0;
    int lastOut_ = -1;
    bool draining_ = false;
    std::string lastError_;
};

}  // namespace avifile

#pragma once
// Frames of one video stream by their position, for every container kind: one loop that feeds
// the stream's packets to FFmpeg's decoder and takes its frames, over a packet source that says
// where each frame belongs. The decoder's state lives here between calls, so frames asked for in
// order cost one decode each; a jump backwards, or past the next key frame, goes to the key frame
// before the frame wanted and decodes forward.
#include "FFmpegHandles.h"
#include "PacketSource.h"
#include "WantedFrames.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

namespace avifile {

class FrameDecoder {
public:
    // threads: 0 for FFmpeg's own choice from the cores. maxPixels bounds what the decoder may
    // allocate for one picture, whatever a damaged frame claims. The first frame is decoded
    // already, so that its size is known and asking for it costs nothing. The fault where
    // FFmpeg has no decoder for the stream's codec (NoDecoder, AVERROR_DECODER_NOT_FOUND) or
    // cannot open one (CannotOpenDecoder, its error code).
    static Expected<std::unique_ptr<FrameDecoder>> Open(PacketSource& source, int threads, std::int64_t maxPixels);
    // The limit for pictures of width x height, with room for what decoders add around them.
    static std::int64_t MaxPixelsFor(int width, int height);
    // The size the stream's first frame decodes to, by a decoder of one thread made for it;
    // the source is then back at the stream's start. Nullopt when no frame decodes.
    static std::optional<std::pair<int, int>> FirstFrameSize(PacketSource& source, std::int64_t maxPixels);

    // The frames FrameAt is going to be asked for, in order. Where the packets say which picture
    // each holds, the others' pictures that no other picture refers to are not decoded; the
    // frames given stay those of decoding every picture.
    void Want(const WantedFrames& frames) { wanted_ = frames; }

    // The frame on view at position. Null when no frame can be given there; Fault and Ended then
    // say why. Valid until the next call.
    const AVFrame* FrameAt(std::int64_t position);
    // FFmpeg's error code for the last FrameAt that gave null: the first failure met on the way
    // there (a packet refused, a picture that did not decode, a read or a jump that failed), the
    // end of the file only when nothing failed before it. 0 when nothing failed.
    int Fault() const { return fault_; }
    // The last FrameAt gave null because the stream ended before any frame reached position.
    bool Ended() const { return ended_; }
    // Since the decoder opened: how many packets it refused or pictures failed to decode, and
    // FFmpeg's error code for the last of them.
    int Failures() const { return failures_; }
    int LastFailure() const { return lastFailure_; }
    // The position whose picture the last FrameAt that gave a frame gave: the one asked for, or
    // one before it that the position repeats.
    std::optional<std::int64_t> ShownAt() const { return shownAt_; }

private:
    FrameDecoder(PacketSource& source, std::int64_t maxPixels);
    static Expected<CodecContextPtr> OpenCodec(const PacketSource& source, int threads, std::int64_t maxPixels,
                                               std::atomic<bool>& complained);

    const AVFrame* DecodeUpTo(std::int64_t position);
    bool RepeatsTheOneBefore(std::int64_t position) const;
    bool NextSettled();
    bool DecodeNext();
    bool Feed();
    bool Drain();
    bool NothingMoreNeeded() const;
    std::optional<std::int64_t> NeedlessPicture(const AVPacket& packet) const;
    bool MustDecodeAgain() const;
    std::int64_t LearntFrom(const Placed& placed);
    void Awaited(std::int64_t pts);
    std::optional<std::uint64_t> Seen(std::int64_t pts);
    void DecodeAgain(std::int64_t position);
    void MeetDamage();
    std::optional<std::int64_t> Reached() const;
    void Jump(std::int64_t position);
    void Note(int fault);

    PacketSource& source_;
    // What the decoder said of damage, heard on whichever thread said it; it outlives the
    // decoder's threads, which the context's end joins.
    std::atomic<bool> complained_{false};
    CodecContextPtr codec_;
    std::int64_t maxPixels_;
    PacketPtr packet_;

    FramePtr shown_;  // the frame last reached, at shownAt_
    std::optional<std::int64_t> shownAt_;
    // Decoded already but not yet reached, in the order they came out.
    struct Ahead {
        FramePtr frame;
        std::int64_t position;
        std::optional<std::uint64_t> fed;  // the count of its packet, where known
    };
    bool Settled(const Ahead& frame) const;
    std::deque<Ahead> ahead_;
    FramePtr received_;
    // The packets fed whose picture has not come out, in the order fed, counted from the decoder's
    // opening.
    struct Unseen {
        std::int64_t pts;
        std::uint64_t fed;
    };
    std::deque<Unseen> unseen_;
    std::uint64_t fedCount_ = 0;

    bool draining_ = false;  // the decoder has been told the stream ended
    bool drained_ = false;  // and has given every frame it held
    int fault_ = 0;  // since FrameAt was called
    bool ended_ = false;
    int failures_ = 0;
    int lastFailure_ = 0;

    // Damage seen, by the container or the decoder: from then on one thread decodes every picture.
    bool damaged_;
    bool redoDamaged_ = false;  // what was decoded since the last jump, one thread would not give

    std::optional<WantedFrames> wanted_;
    std::optional<std::int64_t> asked_;  // the position FrameAt looks for
    // Pictures may be left undecoded until a run that did so shows it cannot tell where its
    // frames go; then every picture is decoded.
    bool passing_;
    // Since the last jump: a picture was let pass; frames that came where the packets named
    // them, and whether one came elsewhere, before any was let pass; a frame that came where the
    // pictures passed over do not account for it; the packets no longer telling where those go.
    bool passedInRun_ = false;
    int agreed_ = 0;
    bool disagreed_ = false;
    bool misplaced_ = false;
    bool orderLost_ = false;
    int failuresBeforeRun_ = 0;
};

}  // namespace avifile

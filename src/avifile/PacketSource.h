#pragma once
// What the one frame decoder needs of a container kind: the stream's packets, a way back to a
// key frame, and the position each frame the decoder gives takes. AVI files place frames by
// their index entries; other containers by the order the decoder gives them in. Whether to trust
// what the packets say of their pictures is the decoder's to learn, the same for both.
#include "Expected.h"
#include "FFmpegHandles.h"

#include <cstdint>
#include <optional>

namespace avifile {

// What the decoder has seen of the run since the last jump, for placing its next frame.
struct RunSoFar {
    // The pictures the decoder holds back now (its has_b_frames: a stream that says nothing of
    // it raises it once pictures come out of order).
    int reorderDepth = 0;
    // A picture went to the decoder free to be left undecoded.
    bool passed = false;
    // A frame came where the positions passed over do not account for it.
    bool misplaced = false;
};

// A frame placed: its position, the one the packets named for it where they name one, and
// whether it came where the positions passed over do not account for it.
struct Placed {
    std::int64_t position = 0;
    std::optional<std::int64_t> named;
    bool misplaced = false;
};

class PacketSource {
public:
    virtual ~PacketSource() = default;

    virtual const AVCodecParameters& Parameters() const = 0;
    // The time base the packets' timestamps count in, for the decoder to carry them onto frames.
    virtual AVRational TimeBase() const = 0;

    // The stream's next packet, in file order. At its end the fault's FFmpeg code is AVERROR_EOF.
    virtual Expected<void> Read(AVPacket& packet) = 0;

    // The position whose picture is on view at position: itself, or an earlier one where the
    // container repeats a picture (an AVI file's empty chunk). Nullopt when none is.
    virtual std::optional<std::int64_t> PictureFor(std::int64_t position) const = 0;
    // Whether going back to a key frame for position costs less than decoding on, given the
    // furthest position reached since the last jump (none yet).
    virtual bool WorthJumping(std::int64_t position, std::optional<std::int64_t> reached) const = 0;
    // Makes Read give next the packets from the key frame from which position decodes, or from
    // further back, and starts placing frames afresh. A fault when the file can no longer be
    // read; every Read after it then fails for the same cause.
    virtual Expected<void> JumpTo(std::int64_t position) = 0;
    // The position from which the packets read since the last jump decode, once known: a frame
    // wanted before it needs a jump further back.
    virtual std::optional<std::int64_t> RunStart() const = 0;
    // Whether the picture at position is the key frame the packets read since the last jump
    // start at, shown before every picture after it.
    virtual bool RunShowsFirst(std::int64_t position) const = 0;

    // The position whose picture the packet holds, where the packets say so before decoding;
    // nullopt where only the order frames come out in does.
    virtual std::optional<std::int64_t> PictureIn(const AVPacket& packet) const = 0;
    // Told of every packet sent to the decoder (taken: the decoder accepted it), in order. False
    // once the packets no longer tell where the pictures passed over belong.
    virtual bool Fed(const AVPacket& packet, bool taken) = 0;
    // The picture at position went to the decoder free to leave it undecoded, as it does where no
    // other picture refers to it: the frames placed after it pass its position over if it never
    // comes out.
    virtual void MayPass(std::int64_t position) = 0;
    // The next frame the decoder gives. Positions only grow between jumps.
    virtual Placed Place(const AVFrame& frame, const RunSoFar& run) = 0;
    // Whether the packet of position was taken by the decoder, which gave no picture for it, as
    // far as the frames placed since the last jump tell (drained: the decoder has given all).
    virtual bool TookWithoutPicture(std::int64_t position, bool drained) const = 0;

    // Damaged streams decode to one picture for each position only as one decoder thread gives
    // them, each picture decoded from the stream's start on. Whether the container showed damage
    // before any packet was decoded, or the decoder met some since (DamageMet).
    virtual bool Damaged() const = 0;
    // Told that the decoder met damage: where a picture that fails to decode takes no position,
    // the positions after it are those counted from the stream's start, whatever the timestamps
    // say, so every jump from now on goes back to the start. False where the positions hang on
    // how many threads the decoder has, so that no decoder of one thread may take over.
    virtual bool DamageMet() = 0;
};

}  // namespace avifile

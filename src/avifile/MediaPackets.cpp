#include "MediaPackets.h"

#include <iterator>

namespace avifile {

// Only the decoder knows where the frames end: past the most the packets can show, it decodes
// on to the end and says so.
std::optional<std::int64_t> MediaPackets::PictureFor(std::int64_t position) const
{
    if (position < 0) return std::nullopt;
    return position;
}

// Behind what was decoded already, or beyond a key frame that the packets read so far do not
// reach: going there is cheaper than decoding through. Frames out of order are only known by
// counting from the start.
bool MediaPackets::WorthJumping(std::int64_t position, std::optional<std::int64_t> reached) const
{
    if (reached && position < *reached) return true;
    // Before where decoding started since the last jump, which gave no frame to reach.
    if (position < runStart_) return true;
    // Its picture may have been left undecoded.
    if (passable_.contains(position)) return true;
    return JumpsToKeyFrames() && Demuxer().KeyPacketFor(static_cast<int>(position)) > Demuxer().PacketsRead();
}

Expected<void> MediaPackets::JumpTo(std::int64_t position)
{
    const std::int64_t packet = JumpsToKeyFrames() ? Demuxer().KeyPacketFor(static_cast<int>(position)) : 0;
    fromStart_ = packet == 0;
    runStart_ = fromStart_ ? 0 : Demuxer().KeyPositionAt(packet);
    lastOut_ = -1;
    passable_.clear();
    return fromStart_ ? Held().Restart()
                      : Held().SeekToKeyFrame(Demuxer().Timestamps()[static_cast<std::size_t>(position)]);
}

// Timestamps that follow the decoding order and not the order shown still look in order; they
// name pictures only where the frames out bear them out, which the decoder learns.
std::optional<std::int64_t> MediaPackets::PictureIn(const AVPacket& packet) const
{
    if (!JumpsToKeyFrames() || packet.pts == AV_NOPTS_VALUE) return std::nullopt;
    return Demuxer().PositionOf(packet.pts);
}

// From the start, the frames count; after a jump, the first frame's timestamp says where the
// count stands. Counting shows where the timestamps fail to foresee the frames. Pictures left
// undecoded count too: a frame named past the count stands there when every position between
// was one of theirs. Where they leave the count in doubt, decoding every picture would tell.
// A frame is named by its own packet's timestamp, never by the decoder's best guess: once
// timestamps in decoding order have looked wrong to it, the decoder guesses from the packet fed
// last, as many pictures on as it keeps back, and the key frame after a jump would take the
// place of a picture after it.
Placed MediaPackets::Place(const AVFrame& frame, const RunSoFar& run)
{
    Placed placed{lastOut_ + 1, std::nullopt, false};
    if (Demuxer().Ordered())
        if (const auto found = Demuxer().PositionOf(frame.pts)) placed.named = *found;
    const std::optional<std::int64_t> named = placed.named;
    if (!fromStart_ && lastOut_ < 0) {
        placed.position = named.value_or(runStart_);
    } else if (named != placed.position) {
        if (named && *named > placed.position && PassableBetween(placed.position, *named))
            placed.position = *named;
        else if (run.passed)
            placed.misplaced = true;
        else if (fromStart_ && Demuxer().Ordered())
            Held().Disorder();
    }
    passable_.erase(passable_.begin(), passable_.upper_bound(placed.position));
    lastOut_ = placed.position;
    return placed;
}

void MediaPackets::MayPass(std::int64_t position) { passable_.insert(position); }

bool MediaPackets::PassableBetween(std::int64_t from, std::int64_t to) const
{
    const auto begin = passable_.lower_bound(from);
    return std::distance(begin, passable_.lower_bound(to)) == to - from;
}

}  // namespace avifile

#include "MediaPackets.h"

#include <iterator>

namespace avifile {

bool MediaPackets::Read(AVPacket& packet)
{
    if (demuxer_->Read(packet)) return true;
    fault_ = demuxer_->ReadError() != 0 ? demuxer_->ReadError() : AVERROR_EOF;
    return false;
}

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
    return JumpsToKeyFrames() && demuxer_->KeyPacketFor(static_cast<int>(position)) > demuxer_->PacketsRead();
}

bool MediaPackets::JumpTo(std::int64_t position)
{
    const std::int64_t packet = JumpsToKeyFrames() ? demuxer_->KeyPacketFor(static_cast<int>(position)) : 0;
    fromStart_ = packet == 0;
    runStart_ = fromStart_ ? 0 : demuxer_->KeyPositionAt(packet);
    lastOut_ = -1;
    agreed_ = 0;
    disagreed_ = false;
    passable_.clear();
    passedInRun_ = false;
    misplaced_ = false;
    fault_ = 0;
    if (demuxer_->GoToPacket(packet)) return true;
    fault_ = demuxer_->ReadError() != 0 ? demuxer_->ReadError() : AVERROR_EOF;
    return false;
}

// Enough frames to have shown pictures out of their decoding order, as B-frames come out.
constexpr int kAgreedBeforePassing = 8;

std::optional<std::int64_t> MediaPackets::PictureIn(const AVPacket& packet) const
{
    if (!JumpsToKeyFrames() || disagreed_ || agreed_ < kAgreedBeforePassing || packet.pts == AV_NOPTS_VALUE)
        return std::nullopt;
    return demuxer_->PositionOf(packet.pts);
}

// From the start, the frames count; after a jump, the first frame's timestamp says where the
// count stands. Counting shows where the timestamps fail to foresee the frames. Pictures left
// undecoded count too: a frame named past the count stands there when every position between
// was one of theirs. Where they leave the count in doubt, decoding every picture would tell.
// A frame is named by its own packet's timestamp, never by the decoder's best guess: once
// timestamps in decoding order have looked wrong to it, the decoder guesses from the packet fed
// last, as many pictures on as it keeps back, and the key frame after a jump would take the
// place of a picture after it.
std::int64_t MediaPackets::Place(const AVFrame& frame)
{
    std::int64_t position = lastOut_ + 1;
    std::optional<std::int64_t> named;
    if (demuxer_->Ordered())
        if (const auto found = demuxer_->PositionOf(frame.pts)) named = *found;
    if (!fromStart_ && lastOut_ < 0) {
        position = named.value_or(runStart_);
    } else if (named != position) {
        if (named && *named > position && PassableBetween(position, *named))
            position = *named;
        else if (passedInRun_)
            misplaced_ = true;
        else if (fromStart_ && demuxer_->Ordered())
            demuxer_->Disorder();
    }
    if (!passedInRun_) {
        const bool agrees = named == position;
        agreed_ += agrees;
        disagreed_ = disagreed_ || !agrees;
    }
    passable_.erase(passable_.begin(), passable_.upper_bound(position));
    lastOut_ = position;
    return position;
}

void MediaPackets::MayPass(std::int64_t position)
{
    passable_.insert(position);
    passedInRun_ = true;
}

bool MediaPackets::PassableBetween(std::int64_t from, std::int64_t to) const
{
    const auto begin = passable_.lower_bound(from);
    return std::distance(begin, passable_.lower_bound(to)) == to - from;
}

}  // namespace avifile

#include "MediaPackets.h"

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
    return demuxer_->Ordered() && demuxer_->KeyPacketFor(static_cast<int>(position)) > demuxer_->PacketsRead();
}

bool MediaPackets::JumpTo(std::int64_t position)
{
    const std::int64_t packet = demuxer_->Ordered() ? demuxer_->KeyPacketFor(static_cast<int>(position)) : 0;
    fromStart_ = packet == 0;
    runStart_ = fromStart_ ? 0 : demuxer_->KeyPositionAt(packet);
    lastOut_ = -1;
    fault_ = 0;
    if (demuxer_->GoToPacket(packet)) return true;
    fault_ = demuxer_->ReadError() != 0 ? demuxer_->ReadError() : AVERROR_EOF;
    return false;
}

// From the start, the frames count; after a jump, the first frame's timestamp says where the
// count stands. Counting shows where the timestamps fail to foresee the frames.
std::int64_t MediaPackets::Place(const AVFrame& frame)
{
    std::int64_t position = lastOut_ + 1;
    const auto named = demuxer_->Ordered() ? demuxer_->PositionOf(frame.best_effort_timestamp) : std::nullopt;
    if (fromStart_) {
        if (demuxer_->Ordered() && named != position) demuxer_->Disorder();
    } else if (lastOut_ < 0) {
        position = named.value_or(runStart_);
    }
    lastOut_ = position;
    return position;
}

}  // namespace avifile

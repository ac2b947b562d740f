#include "AviPackets.h"

#include <algorithm>

namespace avifile {

AviPackets::AviPackets(std::unique_ptr<AviContainer> demuxer, std::int64_t firstTimestamp)
    : ContainerPackets(std::move(demuxer)),
      firstTimestamp_(firstTimestamp),
      palettes_(Parameters().bits_per_coded_sample > 0 && Parameters().bits_per_coded_sample <= 8),
      order_(PictureOrder::For(Parameters()))
{ }

Expected<void> AviPackets::Read(AVPacket& packet)
{
    if (auto read = ContainerPackets::Read(packet); !read) return read;
    if (order_) order_->Read(packet, packet.dts == AV_NOPTS_VALUE ? lastFed_ + 1 : packet.dts - firstTimestamp_);
    return {};
}

std::optional<std::int64_t> AviPackets::PictureIn(const AVPacket&) const
{
    if (!order_) return std::nullopt;
    return order_->PositionOfRead();
}

void AviPackets::MayPass(std::int64_t) { order_->PassLast(); }

std::optional<std::int64_t> AviPackets::PictureFor(std::int64_t position) const
{
    const auto chunk = Demuxer().PictureChunkFor(firstTimestamp_ + position);
    if (!chunk) return std::nullopt;
    return *chunk - firstTimestamp_;
}

// Behind what was decoded or fed already, or beyond a key frame that the packets read so far do
// not reach: jumping there is cheaper than decoding through. A stream whose palette changes is
// only decoded forward, so that every picture gets the palette the chunks before it set.
bool AviPackets::WorthJumping(std::int64_t position, std::optional<std::int64_t> reached) const
{
    if (reached && position < *reached) return true;
    // Its packet went through the decoder already and no picture of it is still to come: after
    // a jump into damaged frames that gave nothing, say.
    if (position <= lastFed_ && std::none_of(unplaced_.begin(), unplaced_.end(),
                                             [&](const Chunk& chunk) { return chunk.position == position; }))
        return true;
    if (palettes_) return false;
    const auto key = Demuxer().KeyFrameAtOrBefore(firstTimestamp_ + position);
    return key && *key - firstTimestamp_ > lastFed_ + 1;
}

Expected<void> AviPackets::JumpTo(std::int64_t position)
{
    runStart_.reset();
    lastFed_ = lastOut_ = -1;
    unplaced_.clear();
    withoutPicture_.clear();
    if (order_) order_->Restart();
    return palettes_ ? Held().Restart() : Held().SeekToKeyFrame(firstTimestamp_ + position);
}

bool AviPackets::Fed(const AVPacket& packet, bool taken)
{
    lastFed_ = packet.dts == AV_NOPTS_VALUE ? lastFed_ + 1 : packet.dts - firstTimestamp_;
    // The run starts with the first packet taken: a refused first one would otherwise shift the
    // decoder's delay, and with it every frame's position, by one.
    if (!runStart_ && taken) runStart_ = lastFed_;
    if (!runStart_) return true;
    unplaced_.push_back({lastFed_, taken});
    if (order_) order_->Fed();
    return !order_ || !order_->Lost();
}

// Counted, until pictures are left undecoded; the order the pictures are shown in then, which
// names each frame the count places before.
Placed AviPackets::Place(const AVFrame& frame, const RunSoFar& run)
{
    if (run.passed) return PlacedByOrder(frame, run.misplaced);
    const std::int64_t position = PlacedByCount(frame, run.reorderDepth);
    return {position, order_ ? order_->Next(frame) : std::nullopt};
}

// The packets fed before it whose pictures will not come out (left undecoded) are passed over
// as the count passes them.
Placed AviPackets::PlacedByOrder(const AVFrame& frame, bool misplaced)
{
    const auto ordered = order_->Next(frame);
    misplaced = misplaced || !ordered || *ordered <= lastOut_;
    const std::int64_t position = misplaced ? lastOut_ + 1 : *ordered;
    const auto placed =
        std::find_if(unplaced_.begin(), unplaced_.end(), [&](const Chunk& chunk) { return chunk.position > position; });
    unplaced_.erase(unplaced_.begin(), placed);
    lastOut_ = position;
    return {position, ordered, misplaced};
}

// A frame is the picture of the packet fed delay_ packets before the one its timestamp names,
// however many empty chunks lie between them. Frames drained at the stream's end carry no
// timestamp: they are the pictures of the packets left, in the order fed. Positions only grow,
// whatever a damaged stream's timestamps say.
std::int64_t AviPackets::PlacedByCount(const AVFrame& frame, int reorderDepth)
{
    auto picture = unplaced_.begin();
    std::optional<std::ptrdiff_t> fedBefore;
    if (frame.pkt_dts != AV_NOPTS_VALUE) {
        const auto fedWith = std::find_if(unplaced_.begin(), unplaced_.end(), [&](const Chunk& chunk) {
            return chunk.position == frame.pkt_dts - firstTimestamp_;
        });
        if (fedWith != unplaced_.end()) {
            fedBefore = fedWith - unplaced_.begin();
            if (!delay_) {
                delay_ = *fedBefore;
                reorderDepthLearnt_ = reorderDepth;
            }
            const std::ptrdiff_t delay = *delay_ + std::max(reorderDepth - reorderDepthLearnt_, 0);
            picture = fedWith - std::min(delay, *fedBefore);
        }
    }
    // Without a timestamp on the first frame there is nothing to count: frames then follow one another.
    if (!delay_) delay_ = 0;
    std::int64_t position = lastOut_ + 1;
    if (picture != unplaced_.end()) {
        position = std::max(position, picture->position);
        // The packets before it whose pictures never came out stay missing.
        for (auto passed = unplaced_.begin(); passed != picture; ++passed)
            if (passed->taken) withoutPicture_.insert(passed->position);
        unplaced_.erase(unplaced_.begin(), picture + 1);
    }
    lastOut_ = position;
    return position;
}

bool AviPackets::TookWithoutPicture(std::int64_t position, bool drained) const
{
    if (withoutPicture_.contains(position)) return true;
    return drained && std::any_of(unplaced_.begin(), unplaced_.end(),
                                  [&](const Chunk& chunk) { return chunk.position == position && chunk.taken; });
}

}  // namespace avifile

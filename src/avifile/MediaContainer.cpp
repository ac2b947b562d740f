#include "MediaContainer.h"

#include "ShownFrames.h"

#include <algorithm>
#include <limits>
#include <set>

namespace avifile {
// The packets are read once to learn the frames, and the container opened again over the same
// file to read them from its start.
Expected<std::unique_ptr<MediaContainer>> MediaContainer::Over(std::unique_ptr<ContainerFile> file)
{
    std::unique_ptr<MediaContainer> demuxer(new MediaContainer(std::move(file)));
    if (auto loaded = demuxer->Load(); !loaded) return std::move(loaded).error();
    if (auto learnt = demuxer->LearnPositions(); !learnt) return std::move(learnt).error();
    if (auto loaded = demuxer->Load(); !loaded) return std::move(loaded).error();
    return demuxer;
}

// Opens the container from the file's start, with only the chosen stream's packets read. Also
// the way back to the start when the index cannot take us.
Expected<void> MediaContainer::Load()
{
    pending_.reset(av_packet_alloc());
    packetsRead_ = 0;
    if (auto opened = Reopen({.stream = -1, .learnStreams = true}); !opened) return std::move(opened).error();
    if (const AVCodecID codec = Stream().codecpar->codec_id; !avcodec_find_decoder(codec))
        return FaultOf(VideoFault::Kind::NoDecoder, AVERROR_DECODER_NOT_FOUND, avcodec_get_name(codec));
    // Before any packet is read: what the demuxer adds to its index while reading lists only
    // what it has passed.
    indexed_ = File().IndexedEntries() > 0;
    if (!pending_) return FaultOf(VideoFault::Kind::NotEnoughMemory, AVERROR(ENOMEM));
    return {};
}

// Packets an edit list leaves out are decoded for the frames after them, but give no frame of
// their own, nor do reference frames that are never shown. Before the first key frame, and
// before its picture's time among the pictures that lean on it, the decoder gives no picture
// either. A packet without timestamps
// follows the one before.
Expected<void> MediaContainer::LearnPositions()
{
    const PacketPtr packet(av_packet_alloc());
    if (!packet) return FaultOf(VideoFault::Kind::NotEnoughMemory, AVERROR(ENOMEM));
    ShownFrames shownBy(*Stream().codecpar);
    struct Shown {
        std::int64_t timestamp;
        std::int64_t duration;
        bool key;
    };
    std::vector<Shown> shown;
    std::int64_t last = 0;
    std::optional<std::int64_t> lastDts;
    bool timed = true;
    std::optional<std::int64_t> firstDamaged;  // the packet
    std::optional<std::size_t> dtsBackAt;  // the picture at which decoding time first goes back
    Expected<void> read;
    while ((read = ReadFromFile(*packet))) {
        const std::int64_t timestamp = packet->pts != AV_NOPTS_VALUE   ? packet->pts
                                       : packet->dts != AV_NOPTS_VALUE ? packet->dts
                                                                       : last + 1;
        timed = timed && packet->pts != AV_NOPTS_VALUE;
        last = timestamp;
        if ((packet->flags & AV_PKT_FLAG_CORRUPT) && !firstDamaged) firstDamaged = packetsRead_;
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        if (key) {
            const std::int64_t decoded = packet->dts != AV_NOPTS_VALUE ? std::min(packet->dts, timestamp) : timestamp;
            keyFrames_.push_back({timestamp, decoded, packetsRead_});
        }
        if (!(packet->flags & AV_PKT_FLAG_DISCARD)) {
            const int frames = shownBy.Of(*packet);
            frameCount_ += frames;
            // A hidden frame shares its decoding time with the picture it is shown in.
            if (frames > 0 && packet->dts != AV_NOPTS_VALUE) {
                if (lastDts && packet->dts <= *lastDts && !dtsBackAt) dtsBackAt = shown.size();
                lastDts = packet->dts;
            }
            if (frames > 0) shown.push_back({timestamp, packet->duration, key});
        }
        ++packetsRead_;
        av_packet_unref(packet.get());
    }
    // A file cut off part-way still has the frames before the cut.
    packetsInFile_ = packetsRead_;
    // A copy cut off part-way has its last packet cut short; the frames before are whole.
    damagedWithin_ = firstDamaged.has_value() && *firstDamaged + 1 < packetsRead_;
    cutShort_ = firstDamaged.has_value() || read.error().ffmpeg != AVERROR_EOF;

    const auto firstKey = std::find_if(shown.begin(), shown.end(), [](const Shown& s) { return s.key; });
    const auto from = firstKey == shown.end() ? shown.begin() : firstKey;
    std::vector<std::int64_t> decodeOrder;
    std::int64_t latest = 0;
    bool firstGroup = true;  // the first key frame's, whose leading pictures have nothing to lean on
    // In 128 bits: a damaged file's durations may add up to more than 2^63.
    __int128 onView = 0;
    std::size_t withDuration = 0;
    for (auto s = from; s != shown.end(); ++s) {
        firstGroup = firstGroup && (s == from || !s->key);
        if (firstGroup && s->timestamp < from->timestamp) continue;
        if (decodeOrder.empty() || s->timestamp >= latest) {
            latest = s->timestamp;
            lastDuration_ = s->duration;
        }
        decodeOrder.push_back(s->timestamp);
        if (s->duration > 0) {
            onView += s->duration;
            ++withDuration;
        }
    }
    if (withDuration > 0)
        timeOnView_ = static_cast<std::int64_t>(
            std::min<__int128>(onView + onView / withDuration * (decodeOrder.size() - withDuration),
                               std::numeric_limits<std::int64_t>::max()));
    CheckOrder(decodeOrder, timed, dtsBackAt.value_or(decodeOrder.size()));
    positions_ = std::move(decodeOrder);
    std::sort(positions_.begin(), positions_.end());
    for (const KeyFrame& key : keyFrames_) keyTimestamps_.push_back(key.timestamp);
    std::sort(keyTimestamps_.begin(), keyTimestamps_.end());
    return {};
}

// Pictures are stored in decoding order: a picture shown before one stored ahead of it comes at
// most a few pictures later, as many as the codec keeps back. Further back, time went back, as
// where two recordings were joined; a codec that keeps none back shows them as stored. No two
// pictures share a time. Where decoding time goes back (dtsBackAt), so did the recording's.
void MediaContainer::CheckOrder(const std::vector<std::int64_t>& decodeOrder, bool timed, std::size_t dtsBackAt)
{
    constexpr std::size_t kMostHeldBack = 16;
    const std::size_t heldBack = Stream().codecpar->video_delay > 0 ? kMostHeldBack : 0;
    std::optional<std::int64_t> latestBefore;  // the latest timestamp more than heldBack pictures back
    std::set<std::int64_t> seen;
    std::size_t at = 0;
    for (; at < decodeOrder.size() && at < dtsBackAt; ++at) {
        if (at > heldBack)
            latestBefore =
                std::max(latestBefore.value_or(decodeOrder[at - heldBack - 1]), decodeOrder[at - heldBack - 1]);
        if ((latestBefore && decodeOrder[at] <= *latestBefore) || !seen.insert(decodeOrder[at]).second) break;
    }
    ordered_ = timed && at == decodeOrder.size();
    disorderedAt_ = timed ? static_cast<int>(at) : 0;
}

std::optional<int> MediaContainer::PositionOf(std::int64_t timestamp) const
{
    const auto found = std::lower_bound(positions_.begin(), positions_.end(), timestamp);
    if (found == positions_.end() || *found != timestamp) return std::nullopt;
    return static_cast<int>(found - positions_.begin());
}

bool MediaContainer::KeyFrameAt(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= positions_.size()) return false;
    return std::binary_search(keyTimestamps_.begin(), keyTimestamps_.end(),
                              positions_[static_cast<std::size_t>(position)]);
}

std::int64_t MediaContainer::LastFrameDuration() const
{
    if (lastDuration_ > 0 || positions_.size() < 2) return std::max<std::int64_t>(lastDuration_, 0);
    // In 128 bits: a damaged file's timestamps may span more than 2^63.
    const __int128 span = static_cast<__int128>(positions_.back()) - positions_.front();
    return static_cast<std::int64_t>(std::min<__int128>(span / static_cast<__int128>(positions_.size() - 1),
                                                        std::numeric_limits<std::int64_t>::max()));
}

Expected<void> MediaContainer::Read(AVPacket& packet)
{
    if (pending_ && pending_->data) {
        av_packet_move_ref(&packet, pending_.get());
    } else if (auto read = ReadFromFile(packet); !read) {
        return read;
    }
    ++packetsRead_;
    return {};
}

int MediaContainer::KeyPositionAt(std::int64_t packet) const
{
    const auto key = std::lower_bound(keyFrames_.begin(), keyFrames_.end(), packet,
                                      [](const KeyFrame& k, std::int64_t p) { return k.packet < p; });
    if (key == keyFrames_.end() || key->packet != packet) return 0;
    const auto found = std::lower_bound(positions_.begin(), positions_.end(), key->timestamp);
    return static_cast<int>(found - positions_.begin());
}

std::int64_t MediaContainer::KeyPacketFor(int position) const
{
    // Frames past those foreseen (pictures the timestamps could not place) decode from the start.
    if (position < 0 || static_cast<std::size_t>(position) >= positions_.size()) return 0;
    return KeyPacketAtOrBefore(positions_[static_cast<std::size_t>(position)]);
}

std::int64_t MediaContainer::KeyPacketAtOrBefore(std::int64_t timestamp) const
{
    const auto after = std::upper_bound(keyFrames_.begin(), keyFrames_.end(), timestamp,
                                        [](std::int64_t t, const KeyFrame& key) { return t < key.timestamp; });
    return after == keyFrames_.begin() ? 0 : std::prev(after)->packet;
}

Expected<void> MediaContainer::GoToPacket(std::int64_t packet)
{
    const auto key = std::lower_bound(keyFrames_.begin(), keyFrames_.end(), packet,
                                      [](const KeyFrame& k, std::int64_t p) { return k.packet < p; });
    const bool throughIndex = indexed_ && packet > 0 && key != keyFrames_.end() && key->packet == packet;
    if (throughIndex ? !SeekThroughIndex(*key, packet) : packet < packetsRead_)
        if (auto loaded = Load(); !loaded) return Unreadable(loaded.error().ffmpeg);
    // The rest of the way is read, not decoded.
    const PacketPtr skipped(av_packet_alloc());
    if (!skipped) return Unreadable(AVERROR(ENOMEM));
    while (packetsRead_ < packet) {
        if (auto read = Read(*skipped); !read) return read;
        av_packet_unref(skipped.get());
    }
    return {};
}

// Where the seek landed is known from the first packet there, a key frame of the stream: it
// must be the one wanted or one before it. False when it is neither, and the caller starts again.
bool MediaContainer::SeekThroughIndex(const KeyFrame& key, std::int64_t packet)
{
    av_packet_unref(pending_.get());
    if (!File().Seek(key.seekTimestamp) || !ReadFromFile(*pending_)) return false;
    const std::int64_t landed = pending_->pts;
    const auto found = std::find_if(keyFrames_.begin(), keyFrames_.end(),
                                    [&](const KeyFrame& k) { return k.timestamp == landed && k.packet <= packet; });
    if (found == keyFrames_.end()) return false;
    packetsRead_ = found->packet;
    return true;
}

}  // namespace avifile

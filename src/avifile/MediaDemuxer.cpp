#include "MediaDemuxer.h"

#include "ShownFrames.h"
#include "Vfw.h"

#include <algorithm>
#include <limits>
#include <set>

namespace avifile {
namespace {

bool AttachedPicture(const AVStream& stream) { return stream.disposition & AV_DISPOSITION_ATTACHED_PIC; }

// The ffmpeg command's pick among the video streams: the largest picture, ahead of it one that
// gave packets while the streams were probed, then one marked as the default; cover art last,
// and the first of equals. The stream's index, or AVERROR_STREAM_NOT_FOUND.
int BestVideoStream(const AVFormatContext& format)
{
    int best = AVERROR_STREAM_NOT_FOUND;
    std::int64_t bestScore = 0;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        std::int64_t score = static_cast<std::int64_t>(stream.codecpar->width) * stream.codecpar->height +
                             100'000'000 * !!(stream.event_flags & AVSTREAM_EVENT_FLAG_NEW_PACKETS) +
                             5'000'000 * !!(stream.disposition & AV_DISPOSITION_DEFAULT);
        if (AttachedPicture(stream)) score = 1;
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace

std::unique_ptr<MediaDemuxer> MediaDemuxer::Open(const std::string& path, VideoFault& fault,
                                                 std::function<bool()> stopAsked)
{
    std::unique_ptr<MediaDemuxer> demuxer(new MediaDemuxer(path, std::move(stopAsked)));
    if (!demuxer->Load(fault) || !demuxer->LearnPositions(fault) || !demuxer->Load(fault)) return nullptr;
    return demuxer;
}

int MediaDemuxer::Interrupted(void* demuxer) { return static_cast<MediaDemuxer*>(demuxer)->stopAsked_() ? 1 : 0; }

// Opens the file from its start, with only the chosen stream's packets read. Also the way back
// to the start when the index cannot take us.
bool MediaDemuxer::Load(VideoFault& fault)
{
    format_.reset();
    pending_.reset(av_packet_alloc());
    packetsRead_ = 0;
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened) {
        fault = FaultOf(VideoFault::Kind::NotEnoughMemory, AVERROR(ENOMEM));
        return false;
    }
    if (stopAsked_) opened->interrupt_callback = {&MediaDemuxer::Interrupted, this};
    // On failure the context is freed, and opened set to null.
    if (const int result = avformat_open_input(&opened, path_.c_str(), nullptr, nullptr); result < 0) {
        readError_ = result;
        fault = FaultOf(VideoFault::Kind::CannotOpen, result);
        return false;
    }
    format_.reset(opened);
    if (const int result = avformat_find_stream_info(format_.get(), nullptr); result < 0) {
        readError_ = result;
        fault = FaultOf(VideoFault::Kind::CannotReadStreams, result);
        return false;
    }
    streamIndex_ = BestVideoStream(*format_);
    if (streamIndex_ < 0) {
        fault = FaultOf(VideoFault::Kind::NoVideoStream);
        return false;
    }
    if (const AVCodecID codec = Stream().codecpar->codec_id; !avcodec_find_decoder(codec)) {
        fault = FaultOf(VideoFault::Kind::NoDecoder, AVERROR_DECODER_NOT_FOUND, avcodec_get_name(codec));
        return false;
    }
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        format_->streams[i]->discard = static_cast<int>(i) == streamIndex_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    // Before any packet is read: what the demuxer adds to its index while reading lists only
    // what it has passed.
    indexed_ = avformat_index_get_entries_count(format_->streams[streamIndex_]) > 0;
    if (!pending_) fault = FaultOf(VideoFault::Kind::NotEnoughMemory, AVERROR(ENOMEM));
    return pending_ != nullptr;
}

// Packets an edit list leaves out are decoded for the frames after them, but give no frame of
// their own, nor do reference frames that are never shown. Before the first key frame, and
// before its picture's time among the pictures that lean on it, the decoder gives no picture
// either. A packet without timestamps
// follows the one before.
bool MediaDemuxer::LearnPositions(VideoFault& fault)
{
    const PacketPtr packet(av_packet_alloc());
    if (!packet) {
        fault = FaultOf(VideoFault::Kind::NotEnoughMemory, AVERROR(ENOMEM));
        return false;
    }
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
    while (ReadOne(*packet)) {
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
    cutShort_ = firstDamaged.has_value() || readError_ != 0;
    readError_ = 0;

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
    return true;
}

// Pictures are stored in decoding order: a picture shown before one stored ahead of it comes at
// most a few pictures later, as many as the codec keeps back. Further back, time went back, as
// where two recordings were joined; a codec that keeps none back shows them as stored. No two
// pictures share a time. Where decoding time goes back (dtsBackAt), so did the recording's.
void MediaDemuxer::CheckOrder(const std::vector<std::int64_t>& decodeOrder, bool timed, std::size_t dtsBackAt)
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

std::optional<int> MediaDemuxer::PositionOf(std::int64_t timestamp) const
{
    const auto found = std::lower_bound(positions_.begin(), positions_.end(), timestamp);
    if (found == positions_.end() || *found != timestamp) return std::nullopt;
    return static_cast<int>(found - positions_.begin());
}

bool MediaDemuxer::KeyFrameAt(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= positions_.size()) return false;
    return std::binary_search(keyTimestamps_.begin(), keyTimestamps_.end(),
                              positions_[static_cast<std::size_t>(position)]);
}

std::int64_t MediaDemuxer::LastFrameDuration() const
{
    if (lastDuration_ > 0 || positions_.size() < 2) return std::max<std::int64_t>(lastDuration_, 0);
    // In 128 bits: a damaged file's timestamps may span more than 2^63.
    const __int128 span = static_cast<__int128>(positions_.back()) - positions_.front();
    return static_cast<std::int64_t>(std::min<__int128>(span / static_cast<__int128>(positions_.size() - 1),
                                                        std::numeric_limits<std::int64_t>::max()));
}

bool MediaDemuxer::ReadOne(AVPacket& packet)
{
    while (format_) {
        if (const int result = av_read_frame(format_.get(), &packet); result < 0) {
            if (result != AVERROR_EOF) readError_ = result;
            return false;
        }
        if (packet.stream_index == streamIndex_) return true;
        av_packet_unref(&packet);
    }
    return false;
}

bool MediaDemuxer::Read(AVPacket& packet)
{
    if (pending_ && pending_->data) {
        av_packet_move_ref(&packet, pending_.get());
    } else if (!ReadOne(packet)) {
        return false;
    }
    ++packetsRead_;
    return true;
}

int MediaDemuxer::KeyPositionAt(std::int64_t packet) const
{
    const auto key = std::lower_bound(keyFrames_.begin(), keyFrames_.end(), packet,
                                      [](const KeyFrame& k, std::int64_t p) { return k.packet < p; });
    if (key == keyFrames_.end() || key->packet != packet) return 0;
    const auto found = std::lower_bound(positions_.begin(), positions_.end(), key->timestamp);
    return static_cast<int>(found - positions_.begin());
}

std::int64_t MediaDemuxer::KeyPacketFor(int position) const
{
    // Frames past those foreseen (pictures the timestamps could not place) decode from the start.
    if (position < 0 || static_cast<std::size_t>(position) >= positions_.size()) return 0;
    const std::int64_t timestamp = positions_[static_cast<std::size_t>(position)];
    const auto after = std::upper_bound(keyFrames_.begin(), keyFrames_.end(), timestamp,
                                        [](std::int64_t t, const KeyFrame& key) { return t < key.timestamp; });
    return after == keyFrames_.begin() ? 0 : std::prev(after)->packet;
}

bool MediaDemuxer::GoToPacket(std::int64_t packet)
{
    const auto key = std::lower_bound(keyFrames_.begin(), keyFrames_.end(), packet,
                                      [](const KeyFrame& k, std::int64_t p) { return k.packet < p; });
    const bool throughIndex = indexed_ && packet > 0 && key != keyFrames_.end() && key->packet == packet;
    VideoFault unused;  // the cause is readError_'s
    if ((throughIndex ? !SeekThroughIndex(*key, packet) : packet < packetsRead_) && !Load(unused)) return false;
    // The rest of the way is read, not decoded.
    const PacketPtr skipped(av_packet_alloc());
    if (!skipped) return false;
    while (packetsRead_ < packet) {
        if (!Read(*skipped)) return false;
        av_packet_unref(skipped.get());
    }
    return true;
}

// Where the seek landed is known from the first packet there, a key frame of the stream: it
// must be the one wanted or one before it. False when it is neither, and the caller starts again.
bool MediaDemuxer::SeekThroughIndex(const KeyFrame& key, std::int64_t packet)
{
    av_packet_unref(pending_.get());
    if (av_seek_frame(format_.get(), streamIndex_, key.seekTimestamp, AVSEEK_FLAG_BACKWARD) < 0 || !ReadOne(*pending_))
        return false;
    const std::int64_t landed = pending_->pts;
    const auto found = std::find_if(keyFrames_.begin(), keyFrames_.end(),
                                    [&](const KeyFrame& k) { return k.timestamp == landed && k.packet <= packet; });
    if (found == keyFrames_.end()) return false;
    packetsRead_ = found->packet;
    return true;
}

}  // namespace avifile

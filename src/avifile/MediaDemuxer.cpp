#include "MediaDemuxer.h"

#include "Vfw.h"

#include <algorithm>

namespace avifile {
namespace {

bool AttachedPicture(const AVStream& stream) { return stream.disposition & AV_DISPOSITION_ATTACHED_PIC; }

// FFmpeg's pick among the video streams, passing over cover art: when its pick is a picture
// attached to the file, the first other video stream that a decoder reads. The stream's index,
// or FFmpeg's error code.
int BestVideoStream(AVFormatContext& format, const AVCodec*& codec) {
    const int best = av_find_best_stream(&format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (best < 0 || !AttachedPicture(*format.streams[best])) return best;
    int found = AVERROR_STREAM_NOT_FOUND;
    for (unsigned i = 0; i < format.nb_streams && found < 0; ++i) {
        const AVStream& stream = *format.streams[i];
        if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO || AttachedPicture(stream)) continue;
        const int result = av_find_best_stream(&format, AVMEDIA_TYPE_VIDEO, static_cast<int>(i), -1, &codec, 0);
        if (result >= 0 || found == AVERROR_STREAM_NOT_FOUND) found = result;
    }
    return found;
}

std::string StreamFailure(int code, const AVFormatContext& format) {
    if (code != AVERROR_DECODER_NOT_FOUND) return "no video stream";
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !AttachedPicture(stream))
            return std::string("no decoder for its codec (") + avcodec_get_name(stream.codecpar->codec_id) + ")";
    }
    return "no decoder for its codec";
}

}  // namespace

std::unique_ptr<MediaDemuxer> MediaDemuxer::Open(const std::string& path, std::string& error) {
    std::unique_ptr<MediaDemuxer> demuxer(new MediaDemuxer(path));
    if (!demuxer->Load(error) || !demuxer->LearnPositions(error) || !demuxer->Load(error)) return nullptr;
    return demuxer;
}

// Opens the file from its start, with only the chosen stream's packets read. Also the way back
// to the start when the index cannot take us.
bool MediaDemuxer::Load(std::string& error) {
    format_.reset();
    pending_.reset(av_packet_alloc());
    packetsRead_ = 0;
    AVFormatContext* opened = nullptr;
    if (const int result = avformat_open_input(&opened, path_.c_str(), nullptr, nullptr); result < 0) {
        error = "cannot open: " + AVIErrorText(result);
        return false;
    }
    format_.reset(opened);
    if (const int result = avformat_find_stream_info(format_.get(), nullptr); result < 0) {
        error = "cannot read its streams: " + AVIErrorText(result);
        return false;
    }
    streamIndex_ = BestVideoStream(*format_, codec_);
    if (streamIndex_ < 0) {
        error = StreamFailure(streamIndex_, *format_);
        return false;
    }
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        format_->streams[i]->discard = static_cast<int>(i) == streamIndex_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    // Before any packet is read: what the demuxer adds to its index while reading lists only
    // what it has passed.
    indexed_ = avformat_index_get_entries_count(format_->streams[streamIndex_]) > 0;
    if (!pending_) error = "not enough memory";
    return pending_ != nullptr;
}

// Packets an edit list leaves out are decoded for the frames after them, but give no frame of
// their own. A packet without timestamps follows the one before.
bool MediaDemuxer::LearnPositions(std::string& error) {
    const PacketPtr packet(av_packet_alloc());
    if (!packet) {
        error = "not enough memory";
        return false;
    }
    std::int64_t last = 0, latest = 0;
    while (ReadOne(*packet)) {
        const std::int64_t timestamp =
            packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts != AV_NOPTS_VALUE ? packet->dts : last + 1;
        timed_ = timed_ && packet->pts != AV_NOPTS_VALUE;
        last = timestamp;
        if (packet->flags & AV_PKT_FLAG_KEY) {
            const std::int64_t decoded = packet->dts != AV_NOPTS_VALUE ? std::min(packet->dts, timestamp) : timestamp;
            keyFrames_.push_back({timestamp, decoded, packetsRead_});
        }
        if (!(packet->flags & AV_PKT_FLAG_DISCARD)) {
            if (positions_.empty() || timestamp >= latest) {
                latest = timestamp;
                lastDuration_ = packet->duration;
            }
            positions_.push_back(timestamp);
        }
        ++packetsRead_;
        av_packet_unref(packet.get());
    }
    // A file cut off part-way still has the frames before the cut.
    readError_.clear();
    std::sort(positions_.begin(), positions_.end());
    return true;
}

std::optional<int> MediaDemuxer::PositionOf(std::int64_t timestamp) const {
    const auto found = std::lower_bound(positions_.begin(), positions_.end(), timestamp);
    if (found == positions_.end() || *found != timestamp) return std::nullopt;
    return static_cast<int>(found - positions_.begin());
}

std::int64_t MediaDemuxer::EndTimestamp() const {
    if (positions_.empty()) return 0;
    if (lastDuration_ > 0) return positions_.back() + lastDuration_;
    const auto spaces = static_cast<std::int64_t>(positions_.size() - 1);
    return positions_.back() + (spaces > 0 ? (positions_.back() - positions_.front()) / spaces : 0);
}

bool MediaDemuxer::ReadOne(AVPacket& packet) {
    while (format_) {
        if (const int result = av_read_frame(format_.get(), &packet); result < 0) {
            if (result != AVERROR_EOF) readError_ = AVIErrorText(result);
            return false;
        }
        if (packet.stream_index == streamIndex_) return true;
        av_packet_unref(&packet);
    }
    return false;
}

bool MediaDemuxer::Read(AVPacket& packet) {
    if (pending_ && pending_->data) {
        av_packet_move_ref(&packet, pending_.get());
    } else if (!ReadOne(packet)) {
        return false;
    }
    ++packetsRead_;
    return true;
}

std::int64_t MediaDemuxer::KeyPacketFor(int position) const {
    if (position < 0 || position >= FrameCount()) return 0;
    const std::int64_t timestamp = positions_[static_cast<std::size_t>(position)];
    const auto after = std::upper_bound(keyFrames_.begin(), keyFrames_.end(), timestamp,
                                        [](std::int64_t t, const KeyFrame& key) { return t < key.timestamp; });
    return after == keyFrames_.begin() ? 0 : std::prev(after)->packet;
}

bool MediaDemuxer::GoToPacket(std::int64_t packet) {
    const auto key = std::lower_bound(keyFrames_.begin(), keyFrames_.end(), packet,
                                      [](const KeyFrame& k, std::int64_t p) { return k.packet < p; });
    const bool throughIndex = indexed_ && packet > 0 && key != keyFrames_.end() && key->packet == packet;
    if ((throughIndex ? !SeekThroughIndex(*key, packet) : packet < packetsRead_) && !Load(readError_)) return false;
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
bool MediaDemuxer::SeekThroughIndex(const KeyFrame& key, std::int64_t packet) {
    av_packet_unref(pending_.get());
    if (av_seek_frame(format_.get(), streamIndex_, key.seekTimestamp, AVSEEK_FLAG_BACKWARD) < 0 ||
        !ReadOne(*pending_))
        return false;
    const std::int64_t landed = pending_->pts;
    const auto found = std::find_if(keyFrames_.begin(), keyFrames_.end(),
                                    [&](const KeyFrame& k) { return k.timestamp == landed && k.packet <= packet; });
    if (found == keyFrames_.end()) return false;
    packetsRead_ = found->packet;
    return true;
}

}  // namespace avifile

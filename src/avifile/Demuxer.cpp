#include "Demuxer.h"

namespace avifile {

std::unique_ptr<Demuxer> Demuxer::Open(const std::string& path, int streamIndex, int& fault) {
    std::unique_ptr<Demuxer> demuxer(new Demuxer(path, streamIndex));
    if (!demuxer->Load()) {
        fault = demuxer->Fault();
        return nullptr;
    }
    fault = 0;
    return demuxer;
}

// Opens the file from its start. Also the way back to the start when the index cannot take us.
bool Demuxer::Load() {
    format_.reset();
    AVFormatContext* opened = nullptr;
    if (const int result = avformat_open_input(&opened, path_.c_str(), av_find_input_format("avi"), nullptr);
        result < 0)
        return Failed(result);
    format_.reset(opened);
    if (streamIndex_ < 0 || static_cast<unsigned>(streamIndex_) >= format_->nb_streams) {
        format_.reset();
        return Failed(0);
    }
    // Only our stream's packets are wanted; the demuxer then skips the others' chunks unread.
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        format_->streams[i]->discard = static_cast<int>(i) == streamIndex_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    // Every chunk takes at least its 8-byte header, so no honest run reads more packets.
    const std::int64_t fileSize = avio_size(format_->pb);
    if (fileSize < 0) {
        format_.reset();
        return Failed(static_cast<int>(fileSize));
    }
    packetBudget_ = fileSize > 0 ? fileSize / 8 + 1 : 0;
    packetsRead_ = 0;
    // The demuxer adds to the index as it reads; only what it found in the file lists every chunk.
    fileIndexed_ = avformat_index_get_entries_count(Stream()) > 0;
    return true;
}

bool Demuxer::Failed(int fault) {
    fault_ = fault;
    return false;
}

const AVCodecParameters& Demuxer::Parameters() const { return *Stream()->codecpar; }

bool Demuxer::Read(AVPacket& packet) {
    if (!format_) return false;  // the failed load's cause stands
    while (packetsRead_ < packetBudget_) {
        if (const int result = av_read_frame(format_.get(), &packet); result < 0) return Failed(result);
        ++packetsRead_;
        if (packet.stream_index == streamIndex_) return true;
        av_packet_unref(&packet);
    }
    return Failed(0);
}

bool Demuxer::SeekToKeyFrame(std::int64_t timestamp) {
    if (format_ && av_seek_frame(format_.get(), streamIndex_, timestamp, AVSEEK_FLAG_BACKWARD) >= 0) {
        packetsRead_ = 0;
        return true;
    }
    return Load();
}

std::optional<std::int64_t> Demuxer::KeyFrameAtOrBefore(std::int64_t timestamp) const {
    if (!format_) return std::nullopt;
    const AVIndexEntry* entry = avformat_index_get_entry_from_timestamp(Stream(), timestamp, AVSEEK_FLAG_BACKWARD);
    if (!entry) return std::nullopt;
    return entry->timestamp;
}

std::optional<std::int64_t> Demuxer::PictureChunkFor(std::int64_t timestamp) const {
    if (!format_ || !fileIndexed_) return timestamp;
    // The index lists the chunks that carry data; the empty ones between them are left out.
    const AVIndexEntry* entry =
        avformat_index_get_entry_from_timestamp(Stream(), timestamp, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    if (!entry) return std::nullopt;
    return entry->timestamp;
}

bool Demuxer::EveryPictureKey() const {
    if (!format_ || !fileIndexed_) return false;
    const int entries = avformat_index_get_entries_count(Stream());
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(Stream(), i);
        if (entry && entry->size > 0 && !(entry->flags & AVINDEX_KEYFRAME)) return false;
    }
    return entries > 0;
}

}  // namespace avifile

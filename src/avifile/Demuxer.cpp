#include "Demuxer.h"

namespace avifile {

// Every chunk takes at least its 8-byte header, so no honest run reads more packets.
constexpr bool kPacketBudget = true;

Expected<std::unique_ptr<Demuxer>> Demuxer::Over(std::unique_ptr<ContainerFile> file, int streamIndex)
{
    std::unique_ptr<Demuxer> demuxer(new Demuxer(std::move(file), streamIndex));
    ContainerFile& opened = *demuxer->file_;
    if (opened.Opened()) {
        if (auto chosen = opened.Choose(streamIndex, kPacketBudget); !chosen)
            return FaultOf(VideoFault::Kind::UnreadableVideoStream, chosen.error().ffmpeg);
    } else if (!demuxer->Load()) {
        return FaultOf(VideoFault::Kind::UnreadableVideoStream, demuxer->Fault());
    }
    return demuxer;
}

// Opens the container from the file's start. Also the way back to the start when the index
// cannot take us.
bool Demuxer::Load()
{
    landing_.reset();
    shift_ = 0;
    if (const auto opened = file_->Open({.stream = streamIndex_, .packetBudget = kPacketBudget}); !opened)
        return Failed(opened.error().ffmpeg);
    return true;
}

bool Demuxer::Failed(int fault)
{
    fault_ = fault;
    return false;
}

const AVCodecParameters& Demuxer::Parameters() const { return file_->Parameters(); }

bool Demuxer::Read(AVPacket& packet)
{
    if (!file_->Opened()) return false;  // the failed load's cause stands
    if (const auto read = file_->Read(packet); !read) return Failed(read.error().ffmpeg);
    if (landing_) {
        if (packet.pos == landing_->pos && packet.dts != AV_NOPTS_VALUE) shift_ = landing_->timestamp - packet.dts;
        landing_.reset();
    }
    if (packet.dts != AV_NOPTS_VALUE) packet.dts += shift_;
    if (packet.pts != AV_NOPTS_VALUE) packet.pts += shift_;
    return true;
}

// Before the index's first key frame only the file's start leads there: FFmpeg's seek finds no
// key frame and may leave the demuxer reading from elsewhere.
bool Demuxer::SeekToKeyFrame(std::int64_t timestamp)
{
    const AVIndexEntry* key =
        file_->Opened() ? avformat_index_get_entry_from_timestamp(Stream(), timestamp, AVSEEK_FLAG_BACKWARD) : nullptr;
    if (!key || !file_->Seek(timestamp)) return Load();
    // Where empty chunks come first, FFmpeg may count them again in the timestamps after a
    // seek; the chunk it lands on is the key frame's all the same, whose timestamp the index
    // gives.
    landing_ = Landing{key->pos, key->timestamp};
    return true;
}

std::optional<std::int64_t> Demuxer::KeyFrameAtOrBefore(std::int64_t timestamp) const
{
    if (!file_->Opened()) return std::nullopt;
    const AVIndexEntry* entry = avformat_index_get_entry_from_timestamp(Stream(), timestamp, AVSEEK_FLAG_BACKWARD);
    if (!entry) return std::nullopt;
    return entry->timestamp;
}

std::optional<std::int64_t> Demuxer::PictureChunkFor(std::int64_t timestamp) const
{
    if (!Indexed()) return timestamp;
    // The index lists the chunks that carry data; the empty ones between them are left out.
    const AVIndexEntry* entry =
        avformat_index_get_entry_from_timestamp(Stream(), timestamp, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    if (!entry) return std::nullopt;
    return entry->timestamp;
}

bool Demuxer::EveryPictureKey() const
{
    if (!Indexed()) return false;
    const int entries = avformat_index_get_entries_count(Stream());
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(Stream(), i);
        if (entry && entry->size > 0 && !(entry->flags & AVINDEX_KEYFRAME)) return false;
    }
    return entries > 0;
}

}  // namespace avifile

#include "AviContainer.h"

namespace avifile {

// Every chunk takes at least its 8-byte header, so no honest run reads more packets.
constexpr bool kPacketBudget = true;

Expected<std::unique_ptr<AviContainer>> AviContainer::Over(std::unique_ptr<ContainerFile> file, int streamIndex)
{
    std::unique_ptr<AviContainer> demuxer(new AviContainer(std::move(file), streamIndex));
    ContainerFile& opened = demuxer->File();
    if (opened.Opened()) {
        if (auto chosen = opened.Choose(streamIndex, kPacketBudget); !chosen)
            return FaultOf(VideoFault::Kind::UnreadableVideoStream, chosen.error().ffmpeg);
    } else if (auto loaded = demuxer->Load(); !loaded) {
        return FaultOf(VideoFault::Kind::UnreadableVideoStream, loaded.error().ffmpeg);
    }
    return demuxer;
}

// Opens the container from the file's start. Also the way back to the start when the index
// cannot take us.
Expected<void> AviContainer::Load()
{
    landing_.reset();
    shift_ = 0;
    if (const auto opened = Reopen({.stream = streamIndex_, .packetBudget = kPacketBudget}); !opened)
        return Unreadable(opened.error().ffmpeg);
    return {};
}

Expected<void> AviContainer::Read(AVPacket& packet)
{
    if (auto read = ReadFromFile(packet); !read) return read;
    if (landing_) {
        if (packet.pos == landing_->pos && packet.dts != AV_NOPTS_VALUE) shift_ = landing_->timestamp - packet.dts;
        landing_.reset();
    }
    if (packet.dts != AV_NOPTS_VALUE) packet.dts += shift_;
    if (packet.pts != AV_NOPTS_VALUE) packet.pts += shift_;
    return {};
}

// Before the index's first key frame only the file's start leads there: FFmpeg's seek finds no
// key frame and may leave the demuxer reading from elsewhere.
Expected<void> AviContainer::SeekToKeyFrame(std::int64_t timestamp)
{
    const AVIndexEntry* key =
        File().Opened() ? avformat_index_get_entry_from_timestamp(IndexedStream(), timestamp, AVSEEK_FLAG_BACKWARD)
                        : nullptr;
    if (!key || !File().Seek(timestamp)) return Load();
    // Where empty chunks come first, FFmpeg may count them again in the timestamps after a
    // seek; the chunk it lands on is the key frame's all the same, whose timestamp the index
    // gives.
    landing_ = Landing{key->pos, key->timestamp};
    return {};
}

std::optional<std::int64_t> AviContainer::KeyFrameAtOrBefore(std::int64_t timestamp) const
{
    if (!File().Opened()) return std::nullopt;
    const AVIndexEntry* entry =
        avformat_index_get_entry_from_timestamp(IndexedStream(), timestamp, AVSEEK_FLAG_BACKWARD);
    if (!entry) return std::nullopt;
    return entry->timestamp;
}

std::optional<std::int64_t> AviContainer::PictureChunkFor(std::int64_t timestamp) const
{
    if (!Indexed()) return timestamp;
    // The index lists the chunks that carry data; the empty ones between them are left out.
    const AVIndexEntry* entry =
        avformat_index_get_entry_from_timestamp(IndexedStream(), timestamp, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    if (!entry) return std::nullopt;
    return entry->timestamp;
}

bool AviContainer::EveryPictureKey() const
{
    if (!Indexed()) return false;
    const int entries = avformat_index_get_entries_count(IndexedStream());
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(IndexedStream(), i);
        if (entry && entry->size > 0 && !(entry->flags & AVINDEX_KEYFRAME)) return false;
    }
    return entries > 0;
}

}  // namespace avifile

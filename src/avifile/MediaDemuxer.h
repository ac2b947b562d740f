#pragma once
// The packets of the best video stream of a file in any container FFmpeg reads, with the
// stream's frame positions: the presentation timestamps of its packets, sorted, one position
// each, as the ffmpeg command writes one frame for each of them. They are learnt by reading
// every packet once, without decoding, when the file opens.
#include "FFmpegHandles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace avifile {

class MediaDemuxer {
public:
    // Null with the cause in error, in FFmpeg's words where FFmpeg failed.
    static std::unique_ptr<MediaDemuxer> Open(const std::string& path, std::string& error);

    const AVStream& Stream() const { return *format_->streams[streamIndex_]; }
    const AVCodec& Codec() const { return *codec_; }

    int FrameCount() const { return static_cast<int>(positions_.size()); }
    // The position whose timestamp this is; nullopt for a timestamp no packet carries.
    std::optional<int> PositionOf(std::int64_t timestamp) const;
    // The presentation timestamp of each position, in the stream's time base.
    const std::vector<std::int64_t>& Timestamps() const { return positions_; }
    // When the last frame's time on view ends: its timestamp plus its packet's duration, or
    // plus the frames' mean spacing when the container gives none.
    std::int64_t EndTimestamp() const;
    // Every packet carries its presentation timestamp, so that each frame finds its position
    // wherever decoding starts. Without, frames are counted from the stream's start.
    bool Timed() const { return timed_; }

    // The stream's next packet, in file order. False at the end of the stream or on a read
    // error, whose cause ReadError then gives.
    bool Read(AVPacket& packet);
    // How many of the stream's packets came before the one Read gives next.
    std::int64_t PacketsRead() const { return packetsRead_; }

    // The packet (by its count from the stream's start) of the last key frame before position,
    // from which the frames up to it decode.
    std::int64_t KeyPacketFor(int position) const;
    // Makes Read give that packet next: through the container's index where it has one, else
    // by reading packets from the start up to it. False when the file can no longer be read;
    // ReadError then says why, unless the stream ended first.
    bool GoToPacket(std::int64_t packet);

    const std::string& ReadError() const { return readError_; }

private:
    struct KeyFrame {
        std::int64_t timestamp;  // presentation
        std::int64_t seekTimestamp;  // the lower of its presentation and decoding timestamps
        std::int64_t packet;
    };

    explicit MediaDemuxer(std::string path) : path_(std::move(path)) {}
    bool Load(std::string& error);
    bool LearnPositions(std::string& error);
    bool SeekThroughIndex(const KeyFrame& key, std::int64_t packet);
    bool ReadOne(AVPacket& packet);

    std::string path_;
    FormatContextPtr format_;
    int streamIndex_ = -1;
    const AVCodec* codec_ = nullptr;
    bool indexed_ = false;
    bool timed_ = true;

    std::vector<std::int64_t> positions_;
    std::vector<KeyFrame> keyFrames_;  // in file order
    std::int64_t lastDuration_ = 0;  // of the packet with the latest timestamp

    PacketPtr pending_;  // read while finding where a seek landed, given out next
    std::int64_t packetsRead_ = 0;
    std::string readError_;
};

}  // namespace avifile

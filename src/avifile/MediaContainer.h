#pragma once
// The packets of the best video stream of a file in any container FFmpeg reads, as the ffmpeg
// command picks it, and what they tell of its frames before any is decoded, learnt by reading
// every packet once when the file opens: how many frames there can be at most, and where each
// one lies. The frames themselves are those the decoder gives; where the packets' timestamps
// are in order, the timestamps of the packets that show a picture, sorted, are those frames'
// times, and the frames can be reached through the container's index. Where they restart, go
// back or repeat, only counting the frames from the stream's start finds them.
#include "Container.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace avifile {

class MediaContainer : public Container {
public:
    // The best video stream of the file found, its container opened. Every read that waits or
    // takes long asks the file's stop, and gives up once it says so: reading every packet of a
    // large file takes seconds.
    static Expected<std::unique_ptr<MediaContainer>> Over(std::unique_ptr<ContainerFile> file);

    // The frames the packets may show at most: those the decoder gives are never more.
    int FrameCount() const { return frameCount_; }
    // The stream's packets in the file, and how many its header lists, where the file shows
    // it was cut off part-way (its last packet cut short, or a read that failed); 0 elsewhere,
    // since an edit list may leave listed packets out.
    std::int64_t PacketsInFile() const { return packetsInFile_; }
    std::int64_t PacketsListed() const { return cutShort_ ? Stream().nb_frames : 0; }
    // A packet was damaged or cut short, or reading them failed before the end.
    bool Damaged() const { return cutShort_; }
    // A packet before the last was damaged (a transport stream that lost packets): pictures after
    // it may fail to decode, and so take no frame number, where only decoding finds them.
    bool DamagedWithin() const { return damagedWithin_; }
    // Whether the frames' timestamps are in order, so that each frame's position follows from
    // its timestamp wherever decoding starts. Without, frames are counted from the stream's start.
    bool Ordered() const { return ordered_; }
    // Once a frame counted from the start shows otherwise, the timestamps no longer tell positions.
    void Disorder() { ordered_ = false; }
    // Where time first goes back: the position of the first frame out of order.
    int DisorderedAt() const { return disorderedAt_; }
    // The position whose timestamp this is, where they are in order; nullopt for a timestamp no
    // packet carries.
    std::optional<int> PositionOf(std::int64_t timestamp) const;
    // Where they are in order: whether the frame at position comes of a packet marked key.
    bool KeyFrameAt(int position) const;
    // The presentation timestamp of each frame foreseen, in the stream's time base.
    const std::vector<std::int64_t>& Timestamps() const { return positions_; }
    // How long the last frame is on view: its packet's duration, or the frames' mean spacing
    // when the container gives none.
    std::int64_t LastFrameDuration() const;
    // How long the frames are on view altogether, in the stream's time base, whatever order
    // their timestamps are in: their packets' durations added up, a packet that gives none
    // counted as the mean of those that do; 0 when none does.
    std::int64_t TimeOnView() const { return timeOnView_; }

    Expected<void> Read(AVPacket& packet) override;
    // Through the container's index where it has one, else by reading packets from the start
    // up to the key frame's: where the timestamps are in order.
    Expected<void> SeekToKeyFrame(std::int64_t timestamp) override
    {
        return GoToPacket(KeyPacketAtOrBefore(timestamp));
    }
    Expected<void> Restart() override { return GoToPacket(0); }
    // How many of the stream's packets came before the one Read gives next.
    std::int64_t PacketsRead() const { return packetsRead_; }

    // The packet (by its count from the stream's start) of the last key frame before position,
    // from which the frames up to it decode.
    std::int64_t KeyPacketFor(int position) const;
    // The position of the frame of the key frame at that packet.
    int KeyPositionAt(std::int64_t packet) const;

private:
    struct KeyFrame {
        std::int64_t timestamp;  // presentation
        std::int64_t seekTimestamp;  // the lower of its presentation and decoding timestamps
        std::int64_t packet;
    };

    explicit MediaContainer(std::unique_ptr<ContainerFile> file) : Container(std::move(file)) { }
    Expected<void> Load();
    std::int64_t KeyPacketAtOrBefore(std::int64_t timestamp) const;
    // Makes Read give that packet next: through the container's index where it has one, else
    // by reading packets from the start up to it.
    Expected<void> GoToPacket(std::int64_t packet);
    Expected<void> LearnPositions();
    void CheckOrder(const std::vector<std::int64_t>& decodeOrder, bool timed, std::size_t dtsBackAt);
    bool SeekThroughIndex(const KeyFrame& key, std::int64_t packet);

    bool indexed_ = false;
    bool ordered_ = true;
    int disorderedAt_ = 0;
    int frameCount_ = 0;
    std::int64_t packetsInFile_ = 0;
    bool cutShort_ = false;
    bool damagedWithin_ = false;

    std::vector<std::int64_t> positions_;
    std::vector<KeyFrame> keyFrames_;  // in file order
    std::vector<std::int64_t> keyTimestamps_;  // theirs, sorted
    std::int64_t lastDuration_ = 0;  // of the packet with the latest timestamp
    std::int64_t timeOnView_ = 0;

    PacketPtr pending_;  // read while finding where a seek landed, given out next
    std::int64_t packetsRead_ = 0;
};

}  // namespace avifile

#pragma once
// A video stream of a container other than AVI as the frame decoder reads it: its frames are
// those the decoder gives, numbered in the order it gives them from the stream's start. Where
// the packets' timestamps are in order, a jump to a key frame numbers the frames after it by
// their timestamps instead, and the numbers counted from the start check that they agree.
#include "ContainerPackets.h"
#include "MediaContainer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

namespace avifile {

class MediaPackets : public ContainerPackets<MediaContainer> {
public:
    explicit MediaPackets(std::unique_ptr<MediaContainer> demuxer)
        : ContainerPackets(std::move(demuxer)), damaged_(Demuxer().DamagedWithin())
    { }

    // Whether a jump goes to the key frame before the frame wanted, its frames named by their
    // timestamps; else every jump goes back to the stream's start.
    bool JumpsToKeyFrames() const { return Demuxer().Ordered() && !damaged_; }

    std::optional<std::int64_t> PictureFor(std::int64_t position) const override;
    bool WorthJumping(std::int64_t position, std::optional<std::int64_t> reached) const override;
    Expected<void> JumpTo(std::int64_t position) override;
    std::optional<std::int64_t> RunStart() const override { return runStart_; }
    // A key frame's position is its own picture's, whatever pictures shown before it follow it.
    bool RunShowsFirst(std::int64_t position) const override { return !fromStart_ && runStart_ == position; }
    std::optional<std::int64_t> PictureIn(const AVPacket& packet) const override;
    // The packets never leave the pictures passed over in doubt: frames are named by their own.
    bool Fed(const AVPacket&, bool) override { return true; }
    void MayPass(std::int64_t position) override;
    Placed Place(const AVFrame& frame, const RunSoFar& run) override;
    bool TookWithoutPicture(std::int64_t, bool) const override { return false; }
    bool Damaged() const override { return damaged_; }
    bool DamageMet() override
    {
        damaged_ = true;
        return true;
    }

private:
    bool damaged_;
    // Since the last jump: where decoding started, whether that was the stream's start, and
    // the position of the frame out last.
    std::int64_t runStart_ = 0;
    bool fromStart_ = true;
    std::int64_t lastOut_ = -1;
    // The positions past lastOut_ whose pictures the decoder was free to leave undecoded.
    std::set<std::int64_t> passable_;

    bool PassableBetween(std::int64_t from, std::int64_t to) const;
};

}  // namespace avifile

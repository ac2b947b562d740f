#pragma once
// An AVI file's video stream as the frame decoder reads it: positions are the stream's chunks,
// counted from the stream header's start value, an empty chunk repeating the picture before it,
// and each frame the decoder gives belongs to the chunk its timestamps point back to.
#include "AviContainer.h"
#include "ContainerPackets.h"
#include "PictureOrder.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>

namespace avifile {

class AviPackets : public ContainerPackets<AviContainer> {
public:
    AviPackets(std::unique_ptr<AviContainer> demuxer, std::int64_t firstTimestamp);

    // The timestamp of position 0: the stream header's start value.
    std::int64_t FirstTimestamp() const { return firstTimestamp_; }
    // Its pictures then decode right only from the stream's start on.
    bool PaletteMayChange() const { return palettes_; }

    Expected<void> Read(AVPacket& packet) override;
    std::optional<std::int64_t> PictureFor(std::int64_t position) const override;
    bool WorthJumping(std::int64_t position, std::optional<std::int64_t> reached) const override;
    Expected<void> JumpTo(std::int64_t position) override;
    std::optional<std::int64_t> RunStart() const override { return runStart_; }
    // A key frame's chunk is the first position of its run only where no picture after it is
    // shown before it, as after an IDR picture.
    bool RunShowsFirst(std::int64_t position) const override
    {
        return order_ && runStart_ == position && order_->StartedAtIdr();
    }
    std::optional<std::int64_t> PictureIn(const AVPacket& packet) const override;
    bool Fed(const AVPacket& packet, bool taken) override;
    void MayPass(std::int64_t position) override;
    Placed Place(const AVFrame& frame, const RunSoFar& run) override;
    bool TookWithoutPicture(std::int64_t position, bool drained) const override;
    // Frames are placed by the packet fed as each comes out, which the decoder's threads delay.
    bool Damaged() const override { return false; }
    bool DamageMet() override { return false; }

private:
    struct Chunk {
        std::int64_t position;
        bool taken;
    };

    std::int64_t firstTimestamp_;
    // A palette change lies in a chunk of its own, which only reading from the start passes
    // on to the picture after it, wherever a reader starts.
    bool palettes_;
    // How many packets a frame comes out after its own: frames carry the timestamp of the
    // packet that was fed when they came out, whatever order the codec stores pictures in.
    // Counted in packets, not in timestamps, since empty chunks need not lie evenly between
    // them. Learnt from the stream's first frame, with the pictures the decoder held back then;
    // each one it holds back more since (an H.264 stream that says nothing of its order, once its
    // pictures come out of order) delays the frames after by a packet more.
    std::optional<std::ptrdiff_t> delay_;
    int reorderDepthLearnt_ = 0;

    // Since the last jump: the position of the first packet the decoder took, of the last fed,
    // and of the last frame out.
    std::optional<std::int64_t> runStart_;
    std::int64_t lastFed_ = -1;
    std::int64_t lastOut_ = -1;
    // The packets fed since the run started whose pictures have not come out, in the order fed:
    // what a frame's timestamp counts back from, and where the frames drained at the stream's
    // end, which carry none, belong.
    std::deque<Chunk> unplaced_;
    // The positions of packets taken whose picture never came, passed over by a later one.
    std::set<std::int64_t> withoutPicture_;

    // Where the codec's slice headers tell the order pictures are shown in (H.264), the place of
    // a picture left undecoded, which the frames out no longer tell; and the place the count of
    // frames gives, which it bears out or not.
    std::unique_ptr<PictureOrder> order_;

    std::int64_t PlacedByCount(const AVFrame& frame, int reorderDepth);
    Placed PlacedByOrder(const AVFrame& frame, bool misplaced);
};

}  // namespace avifile

#pragma once
// A decoded frame held apart from the reader that decoded it, with what converts it: the same
// for AVI streams and for videos of other containers, so that one release and one conversion
// call serve both.
#include "DibConverter.h"
#include "DisplayRotation.h"
#include "FFmpegHandles.h"
#include "Vfw.h"

#include <memory>
#include <mutex>
#include <vector>

namespace avifile {

// The stream's display matrix, and the memory each frame is turned into.
struct Turning {
    explicit Turning(const AVStream& stream) : rotation(stream), turned(av_frame_alloc()) { }
    // The same turn, with memory of its own.
    explicit Turning(const Turning& like) : rotation(like.rotation), turned(av_frame_alloc()) { }
    DisplayRotation rotation;
    FramePtr turned;
};

// What one thread converts a held frame with; a scaler and the turn's memory are not to be
// shared by threads converting at once.
struct ConversionTools {
    DibConverter converter;
    std::unique_ptr<Turning> turning;  // null where nothing turns
};

}  // namespace avifile

// The reader's wanted format, and converters apart from the one the reader uses on the decoding
// thread: held frames are converted on whichever threads take them, several at once, each
// conversion with a set of tools no other is using, kept for the next.
class HeldFrameConversion {
public:
    // turning: where a display matrix may turn the frames, turned with the conversion, on the
    // thread that converts, so that the one that decodes does nothing else. Null for an AVI
    // stream.
    HeldFrameConversion(const BITMAPINFOHEADER& wanted, std::unique_ptr<avifile::Turning> turning);

    const BITMAPINFOHEADER& Wanted() const { return wanted_; }
    const avifile::DisplayRotation* Rotation() const { return turning_ ? &turning_->rotation : nullptr; }

    // A set of tools for one conversion, back in the pool when the lease goes.
    class Lease {
    public:
        Lease(HeldFrameConversion& owner, std::unique_ptr<avifile::ConversionTools> tools)
            : owner_(owner), tools_(std::move(tools))
        { }
        ~Lease() { owner_.GiveBack(std::move(tools_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        avifile::ConversionTools& operator*() const { return *tools_; }
        avifile::ConversionTools* operator->() const { return tools_.get(); }

    private:
        HeldFrameConversion& owner_;
        std::unique_ptr<avifile::ConversionTools> tools_;
    };
    // Null where the turn's memory cannot be had.
    std::unique_ptr<Lease> Take();

private:
    void GiveBack(std::unique_ptr<avifile::ConversionTools> tools) noexcept;

    const BITMAPINFOHEADER wanted_;
    const std::unique_ptr<avifile::Turning> turning_;  // what the tools' turns are made like
    std::mutex mutex_;
    std::vector<std::unique_ptr<avifile::ConversionTools>> free_;
};

struct DecodedFrameObject {
    avifile::FramePtr frame;
    std::shared_ptr<HeldFrameConversion> conversion;
    DECODEDFRAMEINFO info;
};

namespace avifile {
// What the decoder said of frame, the picture of position.
DECODEDFRAMEINFO DecodedFrameInfoOf(const AVFrame& frame, std::int64_t position);
}  // namespace avifile

/*
 * Lends each conversion of a held frame its own tools from a pool that starts empty and grows as
 * leases overlap; a Lease refers back to the pool, so it must end before the HeldFrameConversion
 * does.
 */
#include "HeldFrame.h"

HeldFrameConversion::HeldFrameConversion(const BITMAPINFOHEADER& wanted, std::unique_ptr<avifile::Turning> turning)
    : wanted_(wanted), turning_(std::move(turning))
{ }

std::unique_ptr<HeldFrameConversion::Lease> HeldFrameConversion::Take()
{
    std::unique_ptr<avifile::ConversionTools> tools;
    {
        const std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            tools = std::move(free_.back());
            free_.pop_back();
        }
    }
    // Made outside the lock, so that one thread's allocations don't hold up others taking or
    // returning tools.
    if (!tools) {
        tools = std::make_unique<avifile::ConversionTools>();
        if (turning_) {
            tools->turning = std::make_unique<avifile::Turning>(*turning_);
            if (!tools->turning->turned) return nullptr;
        }
    }
    return std::make_unique<Lease>(*this, std::move(tools));
}

// Without room to keep them, the tools go for good.
void HeldFrameConversion::GiveBack(std::unique_ptr<avifile::ConversionTools> tools) noexcept
{
    // Lease's destructor calls this, so an exception let out would end the program.
    try {
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(tools));
    } catch (...) { }
}

namespace avifile {

DECODEDFRAMEINFO DecodedFrameInfoOf(const AVFrame& frame, std::int64_t position)
{
    // For no type FFmpeg's function would give '?'.
    const char type = frame.pict_type == AV_PICTURE_TYPE_NONE ? '-' : av_get_picture_type_char(frame.pict_type);
    return {frame.key_frame != 0, type, static_cast<long>(position)};
}

}  // namespace avifile

#include "FrameBuffer.h"

#include <mutex>

#include "DibLayout.h"

// Owners of one frame on several threads (a frame repeated for the next file) wait here for
// the one conversion.
struct FrameBuffer::Pending {
    std::mutex mutex;
    Conversion convert;  // until it has run
    VideoFault fault;  // why it failed, once it has
};

FrameBuffer::FrameBuffer(int width, int height)
    : width_(width), height_(height), pixels_(std::make_unique<std::uint8_t[]>(dib::PixelBytes(width, height)))
{ }

std::size_t FrameBuffer::Size() const { return dib::PixelBytes(width_, height_); }

Expected<const std::uint8_t*> FrameBuffer::ConvertedPixels() const
{
    if (pending_) {
        const std::lock_guard lock(pending_->mutex);
        if (pending_->convert) {
            if (Expected<void> converted = pending_->convert(pixels_.get()); !converted)
                pending_->fault = std::move(converted).error();
            pending_->convert = nullptr;
        }
        if (pending_->fault) return pending_->fault;
    }
    return static_cast<const std::uint8_t*>(pixels_.get());
}

void FrameBuffer::ConvertLater(Conversion convert)
{
    if (!convert) {
        pending_.reset();
        return;
    }
    pending_ = std::make_shared<Pending>();
    pending_->convert = std::move(convert);
}

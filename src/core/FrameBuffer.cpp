#include "FrameBuffer.h"

#include <mutex>

#include "DibLayout.h"

// Owners of one frame on several threads (a frame repeated for the next file) wait here for
// the one conversion.
struct FrameBuffer::Pending {
    std::mutex mutex;
    Conversion convert;  // until it has run
    bool failed = false;
    int fault = 0;
};

FrameBuffer::FrameBuffer(int width, int height)
    : width_(width), height_(height), pixels_(std::make_unique<std::uint8_t[]>(dib::PixelBytes(width, height)))
{ }

std::size_t FrameBuffer::Size() const { return dib::PixelBytes(width_, height_); }

const std::uint8_t* FrameBuffer::Pixels() const
{
    if (pending_) {
        const std::lock_guard lock(pending_->mutex);
        if (pending_->convert) {
            pending_->failed = !pending_->convert(pixels_.get(), pending_->fault);
            pending_->convert = nullptr;
        }
        if (pending_->failed) return nullptr;
    }
    return pixels_.get();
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

int FrameBuffer::ConversionFault() const
{
    if (!pending_) return 0;
    const std::lock_guard lock(pending_->mutex);
    return pending_->fault;
}

#include "FramePool.h"

std::shared_ptr<FramePool> FramePool::Make(int width, int height)
{
    return std::shared_ptr<FramePool>(new FramePool(width, height));
}

std::shared_ptr<TBitmap> FramePool::Take()
{
    std::unique_ptr<TBitmap> bitmap;
    {
        const std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            bitmap = std::move(free_.back());
            free_.pop_back();
        }
    }
    if (!bitmap) {
        bitmap = std::make_unique<TBitmap>();
        bitmap->SetPixelFormat(TPixelFormat::pf24bit);
        bitmap->SetWidth(width_);
        bitmap->SetHeight(height_);
    }
    // Should the shared owner fail to be made, the deleter still takes the bitmap back.
    return std::shared_ptr<TBitmap>(bitmap.release(), [pool = shared_from_this()](TBitmap* given) { pool->GiveBack(given); });
}

// Without room to keep it, the bitmap goes for good.
void FramePool::GiveBack(TBitmap* bitmap) noexcept
{
    std::unique_ptr<TBitmap> owned(bitmap);
    try {
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(owned));
    } catch (...) {
    }
}

#include "FramePool.h"

std::shared_ptr<FramePool> FramePool::Make(int width, int height)
{
    return std::shared_ptr<FramePool>(new FramePool(width, height));
}

std::shared_ptr<FrameBuffer> FramePool::Take()
{
    std::unique_ptr<FrameBuffer> frame;
    {
        const std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            frame = std::move(free_.back());
            free_.pop_back();
        }
    }
    if (!frame) frame = std::make_unique<FrameBuffer>(width_, height_);
    // Should the shared owner fail to be made, the deleter still takes the frame back.
    return std::shared_ptr<FrameBuffer>(frame.release(),
                                        [pool = shared_from_this()](FrameBuffer* given) { pool->GiveBack(given); });
}

// Without room to keep it, the frame goes for good.
void FramePool::GiveBack(FrameBuffer* frame) noexcept
{
    std::unique_ptr<FrameBuffer> owned(frame);
    owned->ConvertLater({});  // a frame never saved lets its decoded picture go now
    try {
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(owned));
    } catch (...) { }
}

#pragma once
// Frame buffers taken again once their file is written: a frame is megabytes, and fresh memory
// for each would cost the system its clearing, frame after frame.
#include <memory>
#include <mutex>
#include <vector>

#include "FrameBuffer.h"

class FramePool : public std::enable_shared_from_this<FramePool> {
public:
    static std::shared_ptr<FramePool> Make(int width, int height);

    // A frame buffer of the pool's size, holding whatever it held last; it comes back to the
    // pool when the last owner lets go of it, even after the pool's own owner has.
    std::shared_ptr<FrameBuffer> Take();

private:
    FramePool(int width, int height) : width_(width), height_(height) {}
    void GiveBack(FrameBuffer* frame) noexcept;

    const int width_;
    const int height_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<FrameBuffer>> free_;
};

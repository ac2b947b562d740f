#pragma once
// A decoded frame in plain memory: width x height pixels in the 24-bit frame memory of
// DibLayout.h, exactly the pixel block of its BMP file. The row fill starts and stays zero, so
// every file of the frame is the same to the byte.
#include <cstddef>
#include <cstdint>
#include <memory>

class FrameBuffer {
public:
    FrameBuffer() = default;
    FrameBuffer(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::size_t Size() const;
    // The whole block, the bottom row first.
    std::uint8_t* Pixels() { return pixels_.get(); }
    const std::uint8_t* Pixels() const { return pixels_.get(); }

private:
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

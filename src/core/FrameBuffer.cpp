#include "FrameBuffer.h"

#include "DibLayout.h"

FrameBuffer::FrameBuffer(int width, int height)
    : width_(width), height_(height), pixels_(std::make_unique<std::uint8_t[]>(dib::PixelBytes(width, height)))
{ }

std::size_t FrameBuffer::Size() const { return dib::PixelBytes(width_, height_); }

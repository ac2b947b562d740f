#pragma once
// A decoded frame in plain memory: width x height pixels in the 24-bit frame memory of
// DibLayout.h, exactly the pixel block of its BMP file. The row fill starts and stays zero, so
// every file of the frame is the same to the byte.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "Expected.h"

class FrameBuffer {
public:
    FrameBuffer() = default;
    FrameBuffer(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::size_t Size() const;
    // The whole block, the bottom row first, for the reader that fills it.
    std::uint8_t* Pixels() { return pixels_.get(); }
    // The same for those the frame is handed to. Pixels left to convert are converted first, on
    // the thread that asks, once; every owner of the frame is given that conversion's fault.
    Expected<const std::uint8_t*> ConvertedPixels() const;

    // Writes the pixels into a block, or says why it could not (CannotConvertFrame, with FFmpeg's
    // cause).
    using Conversion = std::function<Expected<void>(std::uint8_t* pixels)>;
    // The pixels are to come from convert when first asked for, so that the conversion runs on
    // the thread that saves the frame, beside the others doing the same, and not on the one
    // handing frames over. An empty convert drops one not yet run.
    void ConvertLater(Conversion convert);

private:
    struct Pending;

    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<std::uint8_t[]> pixels_;
    std::shared_ptr<Pending> pending_;  // set before the frame is handed over
};

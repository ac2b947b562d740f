#pragma once
// Decoded frames as packed 24-bit DIBs: the 40-byte header, then the rows bottom-up, three bytes
// a pixel in the order blue, green, red, each row filled to a multiple of four bytes.
#include "DibLayout.h"
#include "FFmpegHandles.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace avifile {

class DibConverter {
public:
    DibConverter();

    // The frame scaled to width x height. Null when libswscale cannot read the frame's pixel
    // format, or fails; Fault then says why. The memory is reused by the next call; the row fill
    // stays zero.
    const void* Convert(const AVFrame& frame, int width, int height);
    // The same pixels written into the caller's block of dib::PixelBytes(width, height) bytes, bottom
    // row first, so that a frame needs no copy on its way to where it is kept. The row fill is
    // left as the block had it. False as for Convert.
    bool ConvertInto(const AVFrame& frame, int width, int height, std::uint8_t* pixels);
    // The same for a frame whose pixels are made as they are converted: make(top, bottom) writes
    // its rows from top up to bottom (and the chroma rows beneath them), for bands of bandRows
    // rows top to bottom, each band converted straight after, while its pixels are in the cache.
    // At another size, or where the scaler takes the frame in two steps, the frame is made whole
    // first.
    bool ConvertInto(const AVFrame& frame, int width, int height, std::uint8_t* pixels, int bandRows,
                     const std::function<void(int top, int bottom)>& make);
    // FFmpeg's error code for the last Convert or ConvertInto that failed; 0 for a frame that
    // gives no size.
    int Fault() const { return fault_; }

private:
    struct Setup {
        int sourceWidth, sourceHeight, sourceFormat, sourceRange, sourceColourSpace;
        int width, height;
        bool operator==(const Setup&) const = default;
    };

    bool PrepareDib(int width, int height);
    bool PrepareScaler(const Setup& setup);
    bool PrepareScratch(std::size_t size);
    int ScaleRows(const AVFrame& frame, int top, int bottom, std::uint8_t* firstRow, std::ptrdiff_t stride);
    bool Failed(int fault);

    BufferPtr dib_;
    int dibWidth_ = 0;
    int dibHeight_ = 0;
    BufferPtr scratch_;  // rows of widths the scaler cannot write straight into a DIB
    ScalerPtr scaler_;
    Setup scalerSetup_{};
    int fault_ = 0;
};

}  // namespace avifile

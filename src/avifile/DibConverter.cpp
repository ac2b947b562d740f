#include "DibConverter.h"

#include "Vfw.h"

#include <cstring>

namespace avifile {
namespace {

// The header sits just before a 64-byte boundary, so that the pixels start on one: the scaler's
// vector code writes aligned rows there.
constexpr std::size_t kPixelOffset = 64;
constexpr std::size_t kHeaderOffset = kPixelOffset - sizeof(BITMAPINFOHEADER);

}  // namespace

const void* DibConverter::Convert(const AVFrame& frame, int width, int height) {
    const Setup setup{frame.width, frame.height, frame.format, frame.color_range, frame.colorspace, width, height};
    if (!PrepareDib(width, height) || !PrepareScaler(setup)) return nullptr;
    // A negative stride from the last row makes the scaler write the rows bottom-up.
    const int stride = static_cast<int>(RowStride(width));
    std::uint8_t* const rows[4] = {dib_.get() + kPixelOffset + static_cast<std::size_t>(height - 1) * stride};
    const int strides[4] = {-stride};
    if (sws_scale(scaler_.get(), frame.data, frame.linesize, 0, frame.height, rows, strides) != height) return nullptr;
    return dib_.get() + kHeaderOffset;
}

bool DibConverter::PrepareDib(int width, int height) {
    if (dib_ && dibWidth_ == width && dibHeight_ == height) return true;
    const std::size_t sizeImage = RowStride(width) * static_cast<std::size_t>(height);
    dib_.reset(static_cast<std::uint8_t*>(av_mallocz(kPixelOffset + sizeImage)));
    if (!dib_) return false;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<std::uint32_t>(sizeImage);
    std::memcpy(dib_.get() + kHeaderOffset, &header, sizeof header);
    dibWidth_ = width;
    dibHeight_ = height;
    return true;
}

// Converts as the ffmpeg command does by default: bicubic, with the frame's own colour matrix
// and range where it names them.
bool DibConverter::PrepareScaler(const Setup& setup) {
    if (scaler_ && scalerSetup_ == setup) return true;
    scaler_.reset();
    const auto format = static_cast<AVPixelFormat>(setup.sourceFormat);
    if (setup.sourceWidth <= 0 || setup.sourceHeight <= 0 || !sws_isSupportedInput(format)) return false;
    scaler_.reset(sws_getContext(setup.sourceWidth, setup.sourceHeight, format, setup.width, setup.height,
                                 AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) return false;
    int *inverseTable, *table;
    int sourceFull, destinationFull, brightness, contrast, saturation;
    if (sws_getColorspaceDetails(scaler_.get(), &inverseTable, &sourceFull, &table, &destinationFull, &brightness,
                                 &contrast, &saturation) >= 0) {
        if (setup.sourceRange != AVCOL_RANGE_UNSPECIFIED) sourceFull = setup.sourceRange == AVCOL_RANGE_JPEG;
        sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(setup.sourceColourSpace), sourceFull, table,
                                 destinationFull, brightness, contrast, saturation);
    }
    scalerSetup_ = setup;
    return true;
}

}  // namespace avifile

#include "DibConverter.h"

#include "Vfw.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace avifile {
namespace {

// The header sits just before a 64-byte boundary, so that the pixels start on one: the scaler's
// vector code writes aligned rows there.
constexpr std::size_t kPixelOffset = 64;
constexpr std::size_t kHeaderOffset = kPixelOffset - sizeof(BITMAPINFOHEADER);

// The scaler's vector code (yuv420p and yuv422p to bgr24, and the packed output of its other
// paths) writes whole blocks of up to 16 pixels. A DIB row of any other width is too short for
// them: the last block runs over the row written before it (bottom-up, its first pixels) and,
// for the first row, past the caller's block; and where the row has no room for the last
// 8-pixel block, its pixels stay unconverted. Such widths go through rows of whole blocks.
bool WritesStraight(int width) { return width % 16 == 0; }

// The scaler converts a frame of the DIB's size row for row, from bands of rows given in turn;
// a Bayer mosaic it converts to RGB first, in a second scaler that takes only whole frames.
bool ScalesInBands(const AVFrame& frame, int width, int height)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    return frame.width == width && frame.height == height && !(format->flags & AV_PIX_FMT_FLAG_BAYER);
}

// Starting on 64-byte boundaries, as the DIB's rows do.
std::size_t ScratchStride(int width) { return (static_cast<std::size_t>(width + 15) / 16 * 16 * 3 + 63) / 64 * 64; }

// The colour-detail calls answer -1 where they do not apply, which would read as AVERROR(EPERM);
// their other failures are FFmpeg's codes.
int ColourDetailsFault(int result) { return result == -1 ? AVERROR(ENOTSUP) : result; }

// A frame's colour fields hold what the stream's header said, which may be a value the enum does
// not name (an MPEG-4 Part 2 stream gave colour space 40): read as the integer the field holds, since loading
// an enum outside its values is undefined. libswscale takes any value and falls back on its
// default for those it does not know.
template <typename Enum> int StoredValue(const Enum& field)
{
    std::underlying_type_t<Enum> value;
    std::memcpy(&value, &field, sizeof value);
    return static_cast<int>(value);
}

}  // namespace

DibConverter::DibConverter() = default;

const void* DibConverter::Convert(const AVFrame& frame, int width, int height)
{
    if (!PrepareDib(width, height) || !ConvertInto(frame, width, height, dib_->data + kPixelOffset)) return nullptr;
    return dib_->data + kHeaderOffset;
}

bool DibConverter::ConvertInto(const AVFrame& frame, int width, int height, std::uint8_t* pixels)
{
    return ConvertInto(frame, width, height, pixels, frame.height, [](int, int) {});
}

// A negative stride from the last row makes the scaler write the rows bottom-up. The rows it
// writes of each band are those of the DIB's that it has rows of the frame for.
bool DibConverter::ConvertInto(const AVFrame& frame, int width, int height, std::uint8_t* pixels, int bandRows,
                               const std::function<void(int top, int bottom)>& make)
{
    const int range = StoredValue(frame.color_range), colourSpace = StoredValue(frame.colorspace);
    const Setup setup{frame.width, frame.height, frame.format, range, colourSpace, width, height};
    if (!PrepareScaler(setup)) return false;
    const std::size_t stride = dib::RowStride(width);
    const auto rows = static_cast<std::size_t>(height);
    const bool straight = WritesStraight(width);
    const std::size_t scratchStride = ScratchStride(width);
    if (!straight && !PrepareScratch(scratchStride * rows)) return false;
    std::uint8_t* const firstRow = straight ? pixels + (rows - 1) * stride : scratch_->data;
    const auto rowStride = straight ? -static_cast<std::ptrdiff_t>(stride) : static_cast<std::ptrdiff_t>(scratchStride);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;

    const int band = ScalesInBands(frame, width, height) ? std::max(bandRows, 1) : frame.height;
    std::size_t written = 0;
    for (int top = 0; top < frame.height; top += band) {
        const int bottom = std::min(top + band, frame.height);
        make(top, bottom);
        const int scaled = ScaleRows(frame, top, bottom, firstRow, rowStride);
        if (scaled < 0) return Failed(scaled);
        for (std::size_t row = written; !straight && row < written + static_cast<std::size_t>(scaled); ++row)
            std::memcpy(pixels + (rows - 1 - row) * stride, scratch_->data + row * scratchStride, rowBytes);
        written += static_cast<std::size_t>(scaled);
    }
    // No rows at all comes with no code of its own.
    return written > 0 || Failed(AVERROR_UNKNOWN);
}

// The rows of the DIB the scaler wrote from the frame's rows top to bottom, which follow those
// it was given before; below 0, FFmpeg's error code.
int DibConverter::ScaleRows(const AVFrame& frame, int top, int bottom, std::uint8_t* firstRow, std::ptrdiff_t stride)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    const std::uint8_t* planes[4] = {};
    for (int p = 0; p < 4 && frame.data[p]; ++p) {
        const bool palette = p == 1 && (format->flags & AV_PIX_FMT_FLAG_PAL);
        const int shift = p == 1 || p == 2 ? format->log2_chroma_h : 0;
        planes[p] = frame.data[p] + (palette ? 0 : (top >> shift) * static_cast<std::ptrdiff_t>(frame.linesize[p]));
    }
    std::uint8_t* const rows[4] = {firstRow};
    const int strides[4] = {static_cast<int>(stride)};
    return sws_scale(scaler_.get(), planes, frame.linesize, top, bottom - top, rows, strides);
}

bool DibConverter::Failed(int fault)
{
    fault_ = fault;
    return false;
}

bool DibConverter::PrepareScratch(std::size_t size)
{
    if (scratch_ && scratch_->size >= size) return true;
    scratch_.reset(av_buffer_alloc(size));
    return scratch_ || Failed(AVERROR(ENOMEM));
}

bool DibConverter::PrepareDib(int width, int height)
{
    if (dib_ && dibWidth_ == width && dibHeight_ == height) return true;
    dib_.reset();
    const BITMAPINFOHEADER header = Dib24Format(width, height);
    dib_.reset(av_buffer_allocz(kPixelOffset + header.biSizeImage));
    if (!dib_) return Failed(AVERROR(ENOMEM));

    std::memcpy(dib_->data + kHeaderOffset, &header, sizeof header);
    dibWidth_ = width;
    dibHeight_ = height;
    return true;
}

// Converts as the ffmpeg command does by default: bicubic, with the frame's own colour matrix
// and range where it names them. On the caller's thread alone: the decoder's threads, and the
// converter command's writer, keep the cores busy already, and slices handed to more threads
// made GetFrame slower there (H.264 1080p: 7.7 ms a frame against 6.9, and a third more time
// for the whole conversion with the files written), never faster.
bool DibConverter::PrepareScaler(const Setup& setup)
{
    if (scaler_ && scalerSetup_ == setup) return true;
    scaler_.reset();
    if (setup.sourceWidth <= 0 || setup.sourceHeight <= 0) return Failed(0);
    ScalerPtr scaler(sws_alloc_context());
    if (!scaler) return Failed(AVERROR(ENOMEM));
    const std::pair<const char*, std::int64_t> options[] = {
        {"srcw", setup.sourceWidth},
        {"srch", setup.sourceHeight},
        {"src_format", setup.sourceFormat},
        {"dstw", setup.width},
        {"dsth", setup.height},
        {"dst_format", AV_PIX_FMT_BGR24},
        {"sws_flags", SWS_BICUBIC},
        {"threads", 1},
    };
    for (const auto& [name, value] : options)
        if (const int result = av_opt_set_int(scaler.get(), name, value, 0); result < 0) return Failed(result);
    // A pixel format that libswscale cannot read is refused here, with its code.
    if (const int result = sws_init_context(scaler.get(), nullptr, nullptr); result < 0) return Failed(result);

    int *inverseTable, *table;
    int sourceFull, destinationFull, brightness, contrast, saturation;
    if (const int result = sws_getColorspaceDetails(scaler.get(), &inverseTable, &sourceFull, &table, &destinationFull,
                                                    &brightness, &contrast, &saturation);
        result < 0)
        return Failed(ColourDetailsFault(result));
    if (setup.sourceRange != AVCOL_RANGE_UNSPECIFIED) sourceFull = setup.sourceRange == AVCOL_RANGE_JPEG;
    if (const int result =
            sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(setup.sourceColourSpace), sourceFull, table,
                                     destinationFull, brightness, contrast, saturation);
        result < 0)
        return Failed(ColourDetailsFault(result));
    scaler_ = std::move(scaler);
    scalerSetup_ = setup;
    return true;
}

}  // namespace avifile

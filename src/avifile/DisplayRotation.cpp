#include "DisplayRotation.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace avifile {
namespace {

// The matrix's angle as the ffmpeg command reads it: clockwise degrees in [0, 360).
double ClockwiseDegrees(const std::int32_t* matrix)
{
    double theta = -std::round(av_display_rotation_get(matrix));
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    return theta;
}

struct Plane {
    int width, height;  // in pixels
    int pixelBytes;
};

// Chroma planes of YUV formats are subsampled; alpha and RGB planes are not.
Plane PlaneOf(const AVPixFmtDescriptor& format, int plane, int width, int height)
{
    int pixelBytes = 0;
    for (int c = 0; c < format.nb_components; ++c)
        if (format.comp[c].plane == plane) pixelBytes = std::max(pixelBytes, format.comp[c].step);
    const bool chroma = (plane == 1 || plane == 2) && !(format.flags & AV_PIX_FMT_FLAG_RGB);
    if (chroma) {
        width = AV_CEIL_RSHIFT(width, format.log2_chroma_w);
        height = AV_CEIL_RSHIFT(height, format.log2_chroma_h);
    }
    return {width, height, pixelBytes};
}

// Pixels of whole bytes, each plane its own: what moving pixels one by one keeps intact. Packed
// formats with subsampled chroma (YUYV) share bytes between neighbours; a transposition also
// needs the same subsampling both ways.
bool Movable(const AVPixFmtDescriptor& format, bool transpose)
{
    if (format.flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) return false;
    if (!(format.flags & AV_PIX_FMT_FLAG_PLANAR) && format.log2_chroma_w > 0) return false;
    return !transpose || format.log2_chroma_w == format.log2_chroma_h;
}

template <int Bytes>
void MovePixels(const std::uint8_t* source, int sourceStride, std::uint8_t* target, int targetStride, const Plane& out,
                bool transpose, bool reverseRows, bool reverseColumns, const Plane& in)
{
    for (int y = 0; y < out.height; ++y) {
        std::uint8_t* row = target + static_cast<std::ptrdiff_t>(y) * targetStride;
        for (int x = 0; x < out.width; ++x) {
            int column = transpose ? y : x;
            int line = transpose ? x : y;
            if (reverseColumns) column = in.width - 1 - column;
            if (reverseRows) line = in.height - 1 - line;
            std::memcpy(row + x * Bytes, source + static_cast<std::ptrdiff_t>(line) * sourceStride + column * Bytes,
                        Bytes);
        }
    }
}

}  // namespace

// As the ffmpeg command's autorotate: 90 degrees is "transpose=clock" (or "cclock_flip" for a
// mirrored matrix), 270 "transpose=cclock" (or "clock_flip"), 180 "hflip" and "vflip" as the
// matrix has them, and an upright matrix may still flip the rows.
DisplayRotation::DisplayRotation(const AVStream& stream)
{
    const auto* matrix =
        reinterpret_cast<const std::int32_t*>(av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) return;
    const double theta = ClockwiseDegrees(matrix);
    if (std::fabs(theta - 90) < 1.0) {
        transpose_ = true;
        reverseRows_ = matrix[3] <= 0;
    } else if (std::fabs(theta - 180) < 1.0) {
        hflip_ = matrix[0] < 0;
        vflip_ = matrix[4] < 0;
    } else if (std::fabs(theta - 270) < 1.0) {
        transpose_ = true;
        reverseRows_ = matrix[3] < 0;
        reverseColumns_ = true;
    } else if (std::fabs(theta) < 1.0) {
        vflip_ = matrix[4] < 0;
    }
}

bool DisplayRotation::Apply(const AVFrame& frame, AVFrame& into, VideoFault& fault) const
{
    const auto format = static_cast<AVPixelFormat>(frame.format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor || !Movable(*descriptor, transpose_)) {
        fault = FaultOf(VideoFault::Kind::CannotTurn, 0, descriptor ? descriptor->name : "unknown");
        return false;
    }
    av_frame_unref(&into);
    into.format = frame.format;
    into.width = transpose_ ? frame.height : frame.width;
    into.height = transpose_ ? frame.width : frame.height;
    if (const int result = av_frame_get_buffer(&into, 0); result < 0) {
        fault = FaultOf(VideoFault::Kind::NotEnoughMemory, result);
        return false;
    }
    if (const int result = av_frame_copy_props(&into, &frame); result < 0) {
        fault = FaultOf(VideoFault::Kind::NotEnoughMemory, result);
        return false;
    }
    const bool reverseRows = transpose_ ? reverseRows_ : vflip_;
    const bool reverseColumns = transpose_ ? reverseColumns_ : hflip_;
    for (int p = 0; p < av_pix_fmt_count_planes(format); ++p) {
        const Plane in = PlaneOf(*descriptor, p, frame.width, frame.height);
        const Plane out = PlaneOf(*descriptor, p, into.width, into.height);
        const auto move = in.pixelBytes == 1   ? MovePixels<1>
                          : in.pixelBytes == 2 ? MovePixels<2>
                          : in.pixelBytes == 3 ? MovePixels<3>
                          : in.pixelBytes == 4 ? MovePixels<4>
                          : in.pixelBytes == 6 ? MovePixels<6>
                                               : MovePixels<8>;
        move(frame.data[p], frame.linesize[p], into.data[p], into.linesize[p], out, transpose_, reverseRows,
             reverseColumns, in);
    }
    return true;
}

}  // namespace avifile

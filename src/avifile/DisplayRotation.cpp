#include "DisplayRotation.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace avifile {
namespace {

// The turned picture is moved and converted a band of this many rows at a time, while the band
// is in the cache: a multiple of 8 for the blocks of the transposition, and of every chroma
// subsampling. A 1080p frame turned a quarter reads 64 bytes of each source row for a band of
// 64, a whole cache line (the transposition took 2.7 ms a frame in bands of 64, 2.9 in 32, 3.1
// in 16).
constexpr int kBandRows = 64;

// The matrix's angle as the ffmpeg command reads it: clockwise degrees, whole, in [0, 360); NaN
// for a matrix that flattens the picture, which turns nothing.
double ClockwiseDegrees(const std::int32_t* matrix)
{
    double theta = -std::round(av_display_rotation_get(matrix));
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    return theta;
}

// The formats the command's transpose filter takes; for the others its filter graph converts
// the frames first. A transposition swaps the chroma subsampling of width and height, which
// only the same subsampling both ways survives.
bool TransposeTakes(const AVPixFmtDescriptor& format)
{
    return !(format.flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) &&
           format.log2_chroma_w == format.log2_chroma_h;
}

// The formats the hflip filter takes: not 1-bit pixels, nor packed chroma that two pixels
// share (YUYV). Palette indices move as any byte does.
bool HflipTakes(const AVPixFmtDescriptor& format)
{
    if (format.flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) return false;
    return format.log2_chroma_w == format.log2_chroma_h || format.comp[0].plane != format.comp[1].plane;
}

// The pixels a filter reads: the decoder's frame, or the frame converted to bgr24.
struct Picture {
    const AVPixFmtDescriptor* format;
    int width, height;
    const std::uint8_t* data[4];
    std::ptrdiff_t linesize[4];
};

Picture PictureOf(const AVFrame& frame, const AVPixFmtDescriptor& format)
{
    Picture picture{&format, frame.width, frame.height, {}, {}};
    for (int p = 0; p < 4; ++p) {
        picture.data[p] = frame.data[p];
        picture.linesize[p] = frame.linesize[p];
    }
    return picture;
}

struct Plane {
    int width, height;  // in pixels
    int pixelBytes;
};

// Chroma planes (the second and third) are subsampled, as the filters take them: by nothing
// in RGB formats, which have no subsampling.
Plane PlaneOf(const AVPixFmtDescriptor& format, int plane, int width, int height)
{
    int pixelBytes = 0;
    for (int c = 0; c < format.nb_components; ++c)
        if (format.comp[c].plane == plane) pixelBytes = std::max(pixelBytes, format.comp[c].step);
    if (plane == 1 || plane == 2) {
        width = AV_CEIL_RSHIFT(width, format.log2_chroma_w);
        height = AV_CEIL_RSHIFT(height, format.log2_chroma_h);
    }
    return {width, height, pixelBytes};
}

// Where a quarter turn reads its pixels: a row of the target is a column of the source.
struct Transposition {
    const std::uint8_t* source;
    std::ptrdiff_t sourceStride;
    std::uint8_t* target;
    std::ptrdiff_t targetStride;
    Plane in, out;
    bool reverseRows, reverseColumns;

    int ColumnFor(int targetRow) const { return reverseColumns ? in.width - 1 - targetRow : targetRow; }
    int LineFor(int targetColumn) const { return reverseRows ? in.height - 1 - targetColumn : targetColumn; }
};

// The target's rows top to bottom, columns left to right, one source pixel at a time: one cache
// line each. Written in square tiles, whose source columns stay in the cache from one target row
// to the next, about a cache line of bytes wide. Pixels of a size known here copy in a move or
// two; Bytes 0 takes the plane's own size, for sizes no format of this FFmpeg has.
template <int Bytes> void TransposePixels(const Transposition& t, int top, int bottom, int left, int right)
{
    constexpr int kCacheLine = 64;
    const int bytes = Bytes > 0 ? Bytes : t.in.pixelBytes;
    const int tile = std::max(8, kCacheLine / bytes);
    for (int tileTop = top; tileTop < bottom; tileTop += tile) {
        const int tileBottom = std::min(tileTop + tile, bottom);
        for (int tileLeft = left; tileLeft < right; tileLeft += tile) {
            const int tileRight = std::min(tileLeft + tile, right);
            for (int y = tileTop; y < tileBottom; ++y) {
                std::uint8_t* row = t.target + y * t.targetStride;
                const std::uint8_t* column = t.source + t.ColumnFor(y) * bytes;
                for (int x = tileLeft; x < tileRight; ++x)
                    std::memcpy(row + x * bytes, column + t.LineFor(x) * t.sourceStride, bytes);
            }
        }
    }
}

// The target's rows from top up to bottom.
template <int Bytes> void Transpose(const Transposition& t, int top, int bottom)
{
    TransposePixels<Bytes>(t, top, bottom, 0, t.out.width);
}

#if defined(__SSE2__)
// The eight rows of eight bytes at from turned about their diagonal into the rows at to: byte j
// of row i becomes byte i of row j. Bytes interleaved in pairs, then pairs in fours, then fours
// in eights, in the vector registers, each row read and written in one move.
void TransposeEight(const std::uint8_t* const from[8], std::uint8_t* const to[8])
{
    __m128i rows[8];
    for (int i = 0; i < 8; ++i) rows[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from[i]));
    __m128i pairs[4], fours[4];
    for (int i = 0; i < 4; ++i) pairs[i] = _mm_unpacklo_epi8(rows[2 * i], rows[2 * i + 1]);
    for (int i = 0; i < 2; ++i) {
        fours[2 * i] = _mm_unpacklo_epi16(pairs[2 * i], pairs[2 * i + 1]);
        fours[2 * i + 1] = _mm_unpackhi_epi16(pairs[2 * i], pairs[2 * i + 1]);
    }
    // Columns 0 and 1, 2 and 3, 4 and 5, 6 and 7 of the block, each in one register.
    const __m128i columns[4] = {_mm_unpacklo_epi32(fours[0], fours[2]), _mm_unpackhi_epi32(fours[0], fours[2]),
                                _mm_unpacklo_epi32(fours[1], fours[3]), _mm_unpackhi_epi32(fours[1], fours[3])};
    for (int j = 0; j < 4; ++j) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to[2 * j]), columns[j]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to[2 * j + 1]), _mm_unpackhi_epi64(columns[j], columns[j]));
    }
}
#else
// The same in 64-bit words whose byte j is the row's j-th (little-endian): blocks of four, then
// two, then one swapped across the diagonal.
void TransposeEight(const std::uint8_t* const from[8], std::uint8_t* const to[8])
{
    std::uint64_t rows[8];
    for (int i = 0; i < 8; ++i) std::memcpy(&rows[i], from[i], 8);
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t a = rows[i], b = rows[i + 4];
        rows[i] = (a & 0x00000000FFFFFFFFull) | (b << 32);
        rows[i + 4] = (a >> 32) | (b & 0xFFFFFFFF00000000ull);
    }
    for (const int i : {0, 1, 4, 5}) {
        constexpr std::uint64_t kLow = 0x0000FFFF0000FFFFull;
        const std::uint64_t a = rows[i], b = rows[i + 2];
        rows[i] = (a & kLow) | ((b & kLow) << 16);
        rows[i + 2] = ((a >> 16) & kLow) | (b & ~kLow);
    }
    for (const int i : {0, 2, 4, 6}) {
        constexpr std::uint64_t kLow = 0x00FF00FF00FF00FFull;
        const std::uint64_t a = rows[i], b = rows[i + 1];
        rows[i] = (a & kLow) | ((b & kLow) << 8);
        rows[i + 1] = ((a >> 8) & kLow) | (b & ~kLow);
    }
    for (int j = 0; j < 8; ++j) std::memcpy(to[j], &rows[j], 8);
}
#endif

// Planes of one byte a pixel, the luma and chroma of almost every video, a block of eight by
// eight at a time: eight reads and eight writes of eight bytes in place of 64 of one. The blocks
// of a target row read eight source rows' same cache line, which the next target rows read on.
// In 64-bit words the compiler's vector code read back two words just stored at once, which
// stalls every block; the source's lines, each in a page of its own, the processor does not
// fetch ahead by itself. A 1080p frame turned on two CPUs: 4.2 ms in 64-bit words, 3.3 ms in
// vector registers, 2.7 ms with the lines of the blocks further down asked for ahead (perf).
template <> void Transpose<1>(const Transposition& t, int top, int bottom)
{
    constexpr int kPrefetchedPixels = 64;  // the source rows ahead whose lines are asked for
    if constexpr (std::endian::native != std::endian::little) {
        TransposePixels<1>(t, top, bottom, 0, t.out.width);
    } else {
        const int blocksBottom = top + ((bottom - top) & ~7), blocksRight = t.out.width & ~7;
        for (int blockTop = top; blockTop < blocksBottom; blockTop += 8) {
            // The source columns of target rows blockTop to blockTop + 7, the lowest first.
            const int firstColumn = t.reverseColumns ? t.in.width - 8 - blockTop : blockTop;
            std::uint8_t* targetRows[8];
            for (int j = 0; j < 8; ++j)
                targetRows[j] = t.target + (t.reverseColumns ? blockTop + 7 - j : blockTop + j) * t.targetStride;
            for (int left = 0; left < blocksRight; left += 8) {
                const std::uint8_t* from[8];
                std::uint8_t* to[8];
                for (int i = 0; i < 8; ++i) {
                    from[i] = t.source + t.LineFor(left + i) * t.sourceStride + firstColumn;
                    to[i] = targetRows[i] + left;
                }
                if (const int ahead = left + kPrefetchedPixels; ahead + 8 <= blocksRight)
                    for (int i = 0; i < 8; ++i)
                        __builtin_prefetch(t.source + t.LineFor(ahead + i) * t.sourceStride + firstColumn);
                TransposeEight(from, to);
            }
        }
        TransposePixels<1>(t, top, bottom, blocksRight, t.out.width);
        TransposePixels<1>(t, blocksBottom, bottom, 0, blocksRight);
    }
}

using TransposeRows = void (*)(const Transposition&, int, int);

TransposeRows TransposeOf(int bytes)
{
    switch (bytes) {
    case 1: return Transpose<1>;
    case 2: return Transpose<2>;
    case 3: return Transpose<3>;
    case 4: return Transpose<4>;
    case 6: return Transpose<6>;
    case 8: return Transpose<8>;
    default: return Transpose<0>;
    }
}

template <int Bytes> void Mirror(const std::uint8_t* source, std::uint8_t* target, int units, int unitBytes)
{
    const int bytes = Bytes > 0 ? Bytes : unitBytes;
    for (int x = 0; x < units; ++x) std::memcpy(target + x * bytes, source + (units - 1 - x) * bytes, bytes);
}

// Bytes, the planes of almost every video, eight at a time: eight in one word read, reversed in
// a register and written (1080p's planes mirrored byte by byte took 1.7 ms a frame).
template <> void Mirror<1>(const std::uint8_t* source, std::uint8_t* target, int units, int /*unitBytes*/)
{
    int x = 0;
    for (; x + 8 <= units; x += 8) {
        std::uint64_t word;
        std::memcpy(&word, source + units - 8 - x, 8);
        word = __builtin_bswap64(word);
        std::memcpy(target + x, &word, 8);
    }
    for (; x < units; ++x) target[x] = source[units - 1 - x];
}

using MirrorRow = void (*)(const std::uint8_t*, std::uint8_t*, int, int);

MirrorRow MirrorOf(int bytes)
{
    switch (bytes) {
    case 1: return Mirror<1>;
    case 2: return Mirror<2>;
    case 3: return Mirror<3>;
    case 4: return Mirror<4>;
    case 6: return Mirror<6>;
    case 8: return Mirror<8>;
    default: return Mirror<0>;
    }
}

// The rows from top up to bottom of one plane flipped as hflip and vflip flip it. Without hflip
// each row is copied whole, which keeps 1-bit pixels as vflip's reversed strides do. A Bayer
// mosaic moves in pairs of rows and of columns, so that its colour pattern stays where it was.
void Flip(const std::uint8_t* source, std::ptrdiff_t sourceStride, std::uint8_t* target, std::ptrdiff_t targetStride,
          const Plane& plane, std::size_t rowBytes, bool hflip, bool vflip, bool bayer, int top, int bottom)
{
    const int pair = bayer ? 2 : 1;
    const MirrorRow mirror = MirrorOf(plane.pixelBytes * pair);
    for (int y = top; y < bottom; ++y) {
        int line = y;
        if (vflip) line = bayer ? plane.height - 2 - (y & ~1) + (y & 1) : plane.height - 1 - y;
        const std::uint8_t* from = source + line * sourceStride;
        std::uint8_t* to = target + y * targetStride;
        if (hflip)
            mirror(from, to, plane.width / pair, plane.pixelBytes * pair);
        else
            std::memcpy(to, from, rowBytes);
    }
}

// A conversion's failure, for the frame it failed on.
VideoFault ConversionFault(int cause, const AVFrame& frame)
{
    if (cause == AVERROR(ENOMEM)) return FaultOf(VideoFault::Kind::NotEnoughMemory, cause);
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame.format));
    return FaultOf(VideoFault::Kind::CannotTurn, cause, name ? name : "unknown");
}

// The frame in bgr24 at its own size, as the command's filter graph converts it before a filter
// that cannot take its format: by the same conversion as the frames' last one, whose settings
// match the command's. The DIB's rows lie bottom-up in memory, and are read top-down through a
// negative stride.
bool ConvertToBgr24(DibConverter& converter, BufferPtr& memory, const AVFrame& frame, Picture& converted,
                    VideoFault& fault)
{
    const std::size_t bytes = dib::PixelBytes(frame.width, frame.height);
    if (!memory || memory->size < bytes) {
        memory.reset(av_buffer_alloc(bytes));
        if (!memory) {
            fault = FaultOf(VideoFault::Kind::NotEnoughMemory, AVERROR(ENOMEM));
            return false;
        }
    }
    if (!converter.ConvertInto(frame, frame.width, frame.height, memory->data)) {
        fault = ConversionFault(converter.Fault(), frame);
        return false;
    }
    const auto stride = static_cast<std::ptrdiff_t>(dib::RowStride(frame.width));
    converted = Picture{av_pix_fmt_desc_get(AV_PIX_FMT_BGR24), frame.width, frame.height, {}, {}};
    converted.data[0] = memory->data + (frame.height - 1) * stride;
    converted.linesize[0] = -stride;
    return true;
}

// The memory the frames are turned into, kept from one frame to the next of the same size and
// format: nothing else holds it.
bool PrepareTurned(AVFrame& turned, AVPixelFormat format, int width, int height, VideoFault& fault)
{
    if (turned.buf[0] && turned.format == format && turned.width == width && turned.height == height) return true;
    av_frame_unref(&turned);
    turned.format = format;
    turned.width = width;
    turned.height = height;
    if (const int result = av_frame_get_buffer(&turned, 0); result < 0) {
        fault = FaultOf(VideoFault::Kind::NotEnoughMemory, result);
        return false;
    }
    return true;
}

}  // namespace

// As the ffmpeg command's autorotate: 90 degrees is "transpose=clock" (or "cclock_flip" for a
// mirrored matrix), 270 "transpose=cclock" (or "clock_flip"), 180 "hflip" and "vflip" as the
// matrix has them, and an upright matrix may still flip the rows. Any other angle past a degree
// the command gives to its rotate filter.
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
    } else if (std::fabs(theta) > 1.0) {
        unturned_ = static_cast<int>(theta);
    } else if (std::fabs(theta) < 1.0) {
        vflip_ = matrix[4] < 0;
    }
}

DisplayRotation::DisplayRotation(const DisplayRotation& other)
    : transpose_(other.transpose_),
      reverseRows_(other.reverseRows_),
      reverseColumns_(other.reverseColumns_),
      hflip_(other.hflip_),
      vflip_(other.vflip_),
      unturned_(other.unturned_)
{ }

bool DisplayRotation::Takes(const AVFrame& frame, VideoFault& fault) const
{
    const AVPixFmtDescriptor* decoded = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!decoded || (decoded->flags & AV_PIX_FMT_FLAG_HWACCEL)) {
        fault = FaultOf(VideoFault::Kind::CannotTurn, 0, decoded ? decoded->name : "unknown");
        return false;
    }
    // The vflip filter refuses a mosaic of odd height, whose rows do not pair; an odd width
    // leaves hflip's last column unwritten. The filters take every mosaic as it is.
    const bool bayer = decoded->flags & AV_PIX_FMT_FLAG_BAYER;
    if (bayer && !transpose_ && ((vflip_ && frame.height % 2) || (hflip_ && frame.width % 2))) {
        fault = FaultOf(VideoFault::Kind::CannotTurn, 0, decoded->name);
        return false;
    }
    return true;
}

bool DisplayRotation::ConvertTurned(const AVFrame& frame, AVFrame& turned, DibConverter& converter, int width,
                                    int height, std::uint8_t* pixels, VideoFault& fault) const
{
    if (!Takes(frame, fault)) return false;
    const AVPixFmtDescriptor* decoded = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    const bool inOwnFormat = transpose_ ? TransposeTakes(*decoded) : !hflip_ || HflipTakes(*decoded);

    Picture source = PictureOf(frame, *decoded);
    if (!inOwnFormat && !ConvertToBgr24(converter_, converted_, frame, source, fault)) return false;
    const AVPixFmtDescriptor& format = *source.format;
    const AVPixelFormat turnedFormat = av_pix_fmt_desc_get_id(&format);
    if (!PrepareTurned(turned, turnedFormat, transpose_ ? source.height : source.width,
                       transpose_ ? source.width : source.height, fault))
        return false;
    // RGB now where converted: the decoder's colour matrix and range would name what the pixels
    // no longer are. Kept, they are copied as stored, since a stream's header may give values
    // their enums do not name, which may not be loaded as such.
    if (inOwnFormat) {
        std::memcpy(&turned.color_range, &frame.color_range, sizeof turned.color_range);
        std::memcpy(&turned.colorspace, &frame.colorspace, sizeof turned.colorspace);
    } else {
        turned.color_range = AVCOL_RANGE_JPEG;
        turned.colorspace = AVCOL_SPC_RGB;
    }
    if (format.flags & AV_PIX_FMT_FLAG_PAL) std::memcpy(turned.data[1], source.data[1], AVPALETTE_SIZE);

    const int planes = av_pix_fmt_count_planes(turnedFormat);
    const auto moveRows = [&](int top, int bottom) {
        for (int p = 0; p < planes; ++p) {
            const Plane in = PlaneOf(format, p, source.width, source.height);
            // The plane's rows beneath the picture's rows top to bottom.
            const int shift = p == 1 || p == 2 ? format.log2_chroma_h : 0;
            const int first = top >> shift, last = AV_CEIL_RSHIFT(bottom, shift);
            if (!transpose_) {
                const auto rowBytes = static_cast<std::size_t>(av_image_get_linesize(turnedFormat, source.width, p));
                Flip(source.data[p], source.linesize[p], turned.data[p], turned.linesize[p], in, rowBytes, hflip_,
                     vflip_, format.flags & AV_PIX_FMT_FLAG_BAYER, first, last);
                continue;
            }
            const Plane out = PlaneOf(format, p, turned.width, turned.height);
            TransposeOf(in.pixelBytes)({source.data[p], source.linesize[p], turned.data[p], turned.linesize[p], in, out,
                                        reverseRows_, reverseColumns_},
                                       first, last);
        }
    };
    if (!converter.ConvertInto(turned, width, height, pixels, kBandRows, moveRows)) {
        fault = ConversionFault(converter.Fault(), turned);
        return false;
    }
    return true;
}

}  // namespace avifile

#include "ShownFrames.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace avifile {
namespace {

// VP8's frame tag: bit 4 of its first byte says whether the frame is shown.
int Vp8Shown(const std::uint8_t* data, std::size_t size) { return size < 3 || (data[0] >> 4 & 1) ? 1 : 0; }

// One VP9 frame's uncompressed header: the frame marker, the profile (a reserved bit after
// profile 3), then either "show an existing frame" or the frame type and the show flag.
int Vp9FrameShown(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    int bit = 0;
    const auto next = [&] {
        const int value = bit / 8 < static_cast<int>(size) ? data[bit / 8] >> (7 - bit % 8) & 1 : 0;
        ++bit;
        return value;
    };
    const int markerHigh = next();
    const int markerLow = next();
    if ((markerHigh << 1 | markerLow) != 2)
        return 1;  // not a frame header we know: count it, as a decoder would try it
    const int profileLow = next();
    const int profileHigh = next();
    if ((profileHigh << 1 | profileLow) == 3) next();  // reserved
    if (next()) return 1;  // shows an existing frame
    next();  // frame type
    return next();
}

// A VP9 superframe ends in an index of its frames' sizes, marked by the same byte at its two
// ends; without one, the packet is one frame.
int Vp9Shown(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::uint8_t marker = data[size - 1];
    if ((marker & 0xE0) != 0xC0) return Vp9FrameShown(data, size);
    const std::size_t frames = (marker & 7) + 1;
    const std::size_t sizeBytes = (marker >> 3 & 3) + 1;
    const std::size_t indexSize = 2 + sizeBytes * frames;
    if (size < indexSize || data[size - indexSize] != marker) return Vp9FrameShown(data, size);
    const std::uint8_t* sizes = data + size - indexSize + 1;
    std::size_t offset = 0;
    int shown = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        std::size_t frameSize = 0;
        for (std::size_t b = 0; b < sizeBytes; ++b)
            frameSize |= static_cast<std::size_t>(sizes[f * sizeBytes + b]) << (8 * b);
        if (offset + frameSize > size - indexSize) break;
        shown += Vp9FrameShown(data + offset, frameSize);
        offset += frameSize;
    }
    return shown;
}

struct Mpeg4Vops {
    int count = 0;
    bool firstPredicted = false;  // the first one is a P- or S-VOP, which leans on the one before
};

// MPEG-4 part 2 packs a B-frame with the picture before it (DivX's packed bitstream): each
// VOP start code is a picture the decoder may give, one of them maybe later, after the next
// packet or at the end. A VOP's coding type is the two bits after its start code: I, P, B, S.
Mpeg4Vops Mpeg4Pictures(const std::uint8_t* data, std::size_t size)
{
    Mpeg4Vops vops;
    for (std::size_t at = 0; at + 4 <= size; ++at) {
        if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1 || data[at + 3] != 0xB6) continue;
        if (vops.count++ == 0) vops.firstPredicted = at + 4 < size && (data[at + 4] >> 6 & 1) == 1;
    }
    return vops;
}

// MPEG-1 and MPEG-2 start codes, after 00 00 01.
constexpr std::uint8_t kPictureStart = 0x00;
constexpr std::uint8_t kExtensionStart = 0xB5;
// A picture's coding type is 3 bits after 10 of its temporal reference: I, P, B, D from 1.
constexpr int kIntraCoded = 1;
// An extension's identifier is its first 4 bits; a sequence extension's low_delay flag is the
// top bit of its sixth byte (after 4 bits of identifier, 8 of profile and level, 1 progressive,
// 2 chroma, 4 of size extensions, 12 of bit rate, a marker and 8 of buffer size).
constexpr int kSequenceExtension = 1;
constexpr std::size_t kLowDelayByte = 5;

}  // namespace

ShownFrames::ShownFrames(const AVCodecParameters& stream) : codec_(stream.codec_id)
{
    // The decoder reads the sequence header of the codec's extra data first.
    if (stream.extradata) MpegExtraFrames(stream.extradata, static_cast<std::size_t>(stream.extradata_size));
}

// A first picture that leans on one before it has the decoder make that one up, grey, and give
// it. Holding the last picture back, the decoder gives, at the next picture or at the end, the
// one before it, which it gave already in low delay.
int ShownFrames::MpegExtraFrames(const std::uint8_t* data, std::size_t size)
{
    if (codec_ != AV_CODEC_ID_MPEG1VIDEO && codec_ != AV_CODEC_ID_MPEG2VIDEO) return 0;
    int extra = 0;
    for (std::size_t at = 0; at + 4 <= size; ++at) {
        if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1) continue;
        const std::uint8_t code = data[at + 3];
        if (code == kPictureStart) {
            const int codingType = at + 5 < size ? data[at + 5] >> 3 & 7 : kIntraCoded;
            if (!pictureSeen_ && codingType != kIntraCoded) ++extra;
            pictureSeen_ = true;
            pictureInLowDelay_ = pictureInLowDelay_ || lowDelay_;
        } else if (code == kExtensionStart && at + 4 + kLowDelayByte < size &&
                   data[at + 4] >> 4 == kSequenceExtension) {
            const bool lowDelay = data[at + 4 + kLowDelayByte] >> 7;
            if (lowDelay_ && !lowDelay && pictureInLowDelay_) ++extra;
            if (!lowDelay) pictureInLowDelay_ = false;
            lowDelay_ = lowDelay;
        }
    }
    return extra;
}

int ShownFrames::Of(const AVPacket& packet)
{
    const auto size = static_cast<std::size_t>(packet.size);
    switch (codec_) {
    case AV_CODEC_ID_VP8: return Vp8Shown(packet.data, size);
    case AV_CODEC_ID_VP9: return Vp9Shown(packet.data, size);
    case AV_CODEC_ID_MPEG4: {
        const Mpeg4Vops vops = Mpeg4Pictures(packet.data, size);
        // Before the first picture it has, the decoder makes one up for a predicted one to lean
        // on, and gives it where the stream keeps pictures back for reordering; a B-VOP there it
        // passes over, giving nothing.
        const bool standIn = !pictureSeen_ && vops.firstPredicted;
        pictureSeen_ = pictureSeen_ || vops.count > 0;
        return std::max(vops.count, 1) + (standIn ? 1 : 0);
    }
    default: return 1 + MpegExtraFrames(packet.data, size);
    }
}

}  // namespace avifile

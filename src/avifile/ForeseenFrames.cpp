#include "ForeseenFrames.h"

#include <algorithm>
#include <array>

namespace avifile {

KeyFrames KeyFramesOf(AVCodecID codec)
{
    // Codecs whose decoders mark a picture a key frame from its own header, as their containers
    // mark its packet; checked against ffprobe on real videos of each.
    static constexpr std::array kMarkedAsPackets{
        AV_CODEC_ID_H264,       AV_CODEC_ID_HEVC,       AV_CODEC_ID_VP8,       AV_CODEC_ID_VP9,    AV_CODEC_ID_AV1,
        AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG4,     AV_CODEC_ID_H263,   AV_CODEC_ID_FLV1,
        AV_CODEC_ID_MSMPEG4V1,  AV_CODEC_ID_MSMPEG4V2,  AV_CODEC_ID_MSMPEG4V3, AV_CODEC_ID_THEORA,
    };
    if (std::find(kMarkedAsPackets.begin(), kMarkedAsPackets.end(), codec) != kMarkedAsPackets.end())
        return KeyFrames::AsPackets;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
    if (descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY)) return KeyFrames::Every;
    return KeyFrames::Unforeseen;
}

}  // namespace avifile

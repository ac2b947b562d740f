#pragma once
// Which codecs' packets tell the frames their decoder gives, before any is decoded: a picture for
// each packet the container shows, a key frame where the packet is marked one. Of others, only
// decoding tells: screen-capture codecs whose packets may bring no new picture, and old codecs
// whose decoders mark key frames by rules of their own, or leave every picture marked one.
#include "FFmpegHandles.h"

namespace avifile {

enum class KeyFrames {
    Unforeseen,  // only decoding tells the frames
    AsPackets,  // the packets' key flags are the decoder's
    Every,  // each picture stands alone, and the decoder marks each one a key frame
};

KeyFrames KeyFramesOf(AVCodecID codec);

}  // namespace avifile

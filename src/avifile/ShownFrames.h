#pragma once
// How many pictures a packet shows, read from its bytes without decoding it. VP8 and VP9 carry
// reference frames that are never shown, in packets of their own or packed with a shown one;
// every other codec's packet shows one picture at most.
#include "FFmpegHandles.h"

namespace avifile {

int FramesShownBy(AVCodecID codec, const AVPacket& packet);

}  // namespace avifile

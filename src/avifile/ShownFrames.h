#pragma once
// How many pictures a packet shows at most, read from its bytes without decoding it. VP8 and VP9
// carry reference frames that are never shown, in packets of their own or packed with a shown
// one; MPEG-4 part 2 may pack two pictures in one packet; every other codec's packet shows one
// picture at most.
#include "FFmpegHandles.h"

namespace avifile {

int FramesShownBy(AVCodecID codec, const AVPacket& packet);

}  // namespace avifile

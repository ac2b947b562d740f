#pragma once
// How many pictures a packet shows at most, read from its bytes without decoding it. VP8 and VP9
// carry reference frames that are never shown, in packets of their own or packed with a shown
// one; MPEG-4 part 2 may pack two pictures in one packet; every other codec's packet shows one
// picture at most. An MPEG-4 part 2 stream that starts at a predicted picture (a copy cut
// from the middle of a recording) has its decoder give a grey stand-in for the missing picture
// too, once.
#include "FFmpegHandles.h"

namespace avifile {

class ShownFrames {
public:
    explicit ShownFrames(AVCodecID codec) : codec_(codec) { }
    // The packets in decoding order: how many pictures this one shows at most.
    int Of(const AVPacket& packet);

private:
    AVCodecID codec_;
    bool pictureSeen_ = false;
};

}  // namespace avifile

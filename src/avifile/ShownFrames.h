#pragma once
// How many pictures a packet shows at most, read from its bytes without decoding it. VP8 and VP9
// carry reference frames that are never shown, in packets of their own or packed with a shown
// one; MPEG-4 part 2 may pack two pictures in one packet; every other codec's packet shows one
// picture at most. An MPEG-4 part 2 stream that starts at a predicted picture (a copy cut
// from the middle of a recording) has its decoder give a grey stand-in for the missing picture
// too, once, and so has an MPEG-1 or MPEG-2 stream. One of those whose sequence turns from low
// delay (each picture given as it is decoded) to holding the last picture back, as where a
// recording of the one kind is joined to one of the other, has its decoder give the picture
// before the turn twice.
#include "FFmpegHandles.h"

#include <cstddef>
#include <cstdint>

namespace avifile {

class ShownFrames {
public:
    explicit ShownFrames(const AVCodecParameters& stream);
    // The packets in decoding order: how many pictures this one shows at most.
    int Of(const AVPacket& packet);

private:
    // The frames an MPEG-1 or MPEG-2 decoder gives for these bytes beyond one a packet: the
    // stand-in before a first picture that is predicted, and one at each turn of the sequence
    // from low delay after a picture given in it.
    int MpegExtraFrames(const std::uint8_t* data, std::size_t size);

    AVCodecID codec_;
    bool pictureSeen_ = false;
    bool lowDelay_ = false;  // as the last sequence extension said
    bool pictureInLowDelay_ = false;  // since then
};

}  // namespace avifile

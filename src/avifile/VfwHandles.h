#pragma once
// One owner for each handle of the video-file layer, shared by everyone who opens one.
#include <memory>

#include "Vfw.h"

namespace avifile {

struct AviFileRelease {
    void operator()(PAVIFILE file) const { AVIFileRelease(file); }
};
struct AviStreamRelease {
    void operator()(PAVISTREAM stream) const { AVIStreamRelease(stream); }
};
struct GetFrameClose {
    void operator()(PGETFRAME reader) const { AVIStreamGetFrameClose(reader); }
};
struct DecodedFrameRelease {
    void operator()(PDECODEDFRAME frame) const { AVIDecodedFrameRelease(frame); }
};

using AviFilePtr = std::unique_ptr<AviFileObject, AviFileRelease>;
using AviStreamPtr = std::unique_ptr<AviStreamObject, AviStreamRelease>;
using GetFramePtr = std::unique_ptr<GetFrameObject, GetFrameClose>;
// A decoded frame held apart from its reader, to be converted on another thread.
using DecodedFramePtr = std::unique_ptr<DecodedFrameObject, DecodedFrameRelease>;

}  // namespace avifile

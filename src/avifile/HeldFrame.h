#pragma once
// A decoded frame held apart from the reader that decoded it, with what converts it: the same
// for AVI streams and for videos of other containers, so that one release and one conversion
// call serve both.
#include "DibConverter.h"
#include "DisplayRotation.h"
#include "FFmpegHandles.h"
#include "Vfw.h"

#include <memory>

namespace avifile {

// The stream's display matrix, and the memory each frame is turned into.
struct Turning {
    explicit Turning(const AVStream& stream) : rotation(stream), turned(av_frame_alloc()) { }
    DisplayRotation rotation;
    FramePtr turned;
};

}  // namespace avifile

// The reader's wanted format and a converter of its own, apart from the one the reader uses
// on the decoding thread.
struct HeldFrameConversion {
    BITMAPINFOHEADER wanted;
    avifile::DibConverter converter;
    // Where a display matrix may turn the frames: turned here, with the conversion, on the thread
    // that converts, so that the one that decodes does nothing else. Null for an AVI stream.
    std::unique_ptr<avifile::Turning> turning;
};

struct DecodedFrameObject {
    avifile::FramePtr frame;
    std::shared_ptr<HeldFrameConversion> conversion;
};

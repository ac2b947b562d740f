#pragma once
// A decoded frame held apart from the reader that decoded it, with what converts it: the same
// for AVI streams and for videos of other containers, so that one release and one conversion
// call serve both.
#include "DibConverter.h"
#include "FFmpegHandles.h"
#include "Vfw.h"

#include <memory>

// The reader's wanted format and a converter of its own, apart from the one the reader uses
// on the decoding thread.
struct HeldFrameConversion {
    BITMAPINFOHEADER wanted;
    avifile::DibConverter converter;
};

struct DecodedFrameObject {
    avifile::FramePtr frame;
    std::shared_ptr<HeldFrameConversion> conversion;
};

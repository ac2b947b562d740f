#pragma once
// A frame the video core decoded, into a bitmap.
#include <cstring>

#include "FrameBuffer.h"
#include "Graphics.h"

// bitmap: 24 bits a pixel, of the frame's size. The two share one layout, bottom row first, so
// one block moves it all. The window's readers convert each frame as they decode it.
inline void CopyFrameInto(const FrameBuffer& frame, TBitmap& bitmap)
{
    std::memcpy(bitmap.ScanLine(bitmap.Height() - 1), *frame.ConvertedPixels(), frame.Size());
}

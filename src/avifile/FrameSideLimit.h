#pragma once
// The longest side of a picture the video-file layer accepts, whatever a container's header
// claims. The fuzz build sets a far smaller one of its own through
// FRAMESCOPE_FRAME_SIDE_LIMIT: there a damaged header's claim would otherwise cost the
// decoders and the conversions seconds an input, time the fuzzer should spend on structure; the
// programs keep this one.
#ifndef FRAMESCOPE_FRAME_SIDE_LIMIT
#define FRAMESCOPE_FRAME_SIDE_LIMIT 16384
#endif

namespace avifile {

inline constexpr int kMaxFrameSide = FRAMESCOPE_FRAME_SIDE_LIMIT;

}  // namespace avifile

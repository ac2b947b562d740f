#pragma once
// AVI files whose index does not start where their pictures do, made at test time from small
// videos the ffmpeg command wrote: their chunks read back and written again, changed as a case
// says. For the suites that check the converter and the window on them.
#include <functional>
#include <vector>

#include "AviChunks.h"

namespace avitest::starts {

// The sources, one intra-only (Motion JPEG, 25 frames) and one H.264 (40 frames, key frames every
// 12, pictures shown before the ones stored ahead of them), 64 x 48.
constexpr const char* kIntraOnly = "intra.avi";
constexpr const char* kH264 = "h264.avi";

// The chunks of a source as a case changes them.
using Rework = std::function<std::vector<MoviChunk>(std::vector<MoviChunk>)>;

// The first count index entries not marked key, whatever their pictures are.
Rework KeyFlagsCleared(std::size_t count);
// Empty chunks first, as a capture writes whose first pictures came late, and then only the
// first picture marked key, as an old encoder's index marks them.
Rework EmptyFirstThenOneKey(std::size_t empty);
// As the rework given, with 8 kHz sound beside the pictures, its first chunk holding the sound of
// eight frames, as a capture's first chunk holds what came before its first picture: FFmpeg's
// seek to a key frame then starts back there, and reads the empty chunks before it again.
Rework WithSoundAhead(Rework rework);
// The first count chunks' bytes overwritten, their sizes kept: the key frame the others lean on
// is lost.
Rework Damaged(std::size_t count);

// The file of a source's chunks so changed, with the sound's stream where sound says so.
Bytes Reworked(const char* source, const Rework& rework, bool sound = false);

}  // namespace avitest::starts

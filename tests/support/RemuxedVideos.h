#pragma once
// H.264 with B-frames as a phone or camera writes it into MP4, copied into AVI without
// re-encoding (ffmpeg -c:v copy), in the forms such a copy takes; with ffmpeg's own frames of
// the MP4 and, from the AVI's index, which of them is on view at each position.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "AviWriter.h"

namespace avitest {

constexpr int kRemuxedWidth = 160;
constexpr int kRemuxedHeight = 120;

struct RemuxCase {
    const char* name;
    const char* encode;  // ffmpeg's options for the MP4, after the test picture
    const char* copy;  // ffmpeg's options for its copy into AVI
    // Its video stream's chunks, empty ones included: the form the case is named for, checked so
    // that a case cannot quietly lose it.
    std::size_t chunks;
    // The ffmpeg command's files of the AVI: one for each chunk, or for every second one where
    // the copy counts time in fields, as FFmpeg finds the pictures come at half the header's rate.
    std::size_t files;
};

extern const std::vector<RemuxCase> kRemuxCases;

// Names the case in test listings, rather than its bytes.
void PrintTo(const RemuxCase& remux, std::ostream* out);

struct RemuxedVideo {
    std::string avi;
    std::vector<Bytes> frames;  // ffmpeg's, each decoded frame once, top-down bgr24 rows
    // Position by position of the AVI's video stream, the index into frames on view there: a
    // chunk that carries a picture shows the next frame, an empty one the frame before.
    std::vector<int> frameAt;
};

// Made once for all the cases, then kept for later runs and the other test processes.
RemuxedVideo Remuxed(const RemuxCase& remux);

}  // namespace avitest

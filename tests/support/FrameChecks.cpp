/*
 * Compares the frames an opened video gives with reference frames, gathering the failures into one
 * gtest result instead of stopping at the first. Each position is checked against the reference
 * list, read through the shared reader or a new one, and checked for size before its pixels are
 * compared, so that a short block is reported and not read.
 */
#include "FrameChecks.h"

#include <algorithm>
#include <numeric>

#include "DibLayout.h"
#include "VideoFixtures.h"

namespace avitest {

namespace {

// The pixel block of the frame at position, or empty when none came.
Bytes ReadFrame(const OpenedVideo& video, int position, Reading reading) {
    if (reading == Reading::WithANewReaderEach) return video.FrameThroughNewReader(position);
    const BITMAPINFOHEADER* dib = video.Frame(position);
    if (!dib) return {};
    // The copy is biSizeImage bytes long, so a header with zero there counts as no frame.
    return Bytes(OpenedVideo::Pixels(dib), OpenedVideo::Pixels(dib) + dib->biSizeImage);
}

}  // namespace

::testing::AssertionResult FramesMatch(const OpenedVideo& video, const std::vector<Bytes>& reference,
                                       const std::vector<int>& positions, Reading reading) {
    const int width = video.wanted.biWidth;
    const int height = video.wanted.biHeight;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    const auto fail = [&](int position) -> ::testing::AssertionResult& {
        // Only the first failure replaces the success; later ones append their text to the same
        // result.
        if (result) result = ::testing::AssertionFailure();
        return result << "\n  frame " << position << ": ";
    };
    for (const int position : positions) {
        if (position < 0 || static_cast<std::size_t>(position) >= reference.size()) {
            fail(position) << "ffmpeg gave no frame there, of " << reference.size();
            continue;
        }
        const Bytes pixels = ReadFrame(video, position, reading);
        if (pixels.empty()) {
            fail(position) << "none came";
        } else if (pixels.size() < dib::PixelBytes(width, height)) {
            fail(position) << pixels.size() << " bytes, too few for " << width << " x " << height;
        } else if (const int difference = LargestDifference(pixels.data(), reference[position], width, height);
                   difference > kTolerance) {
            fail(position) << "a colour value differs by " << difference << " from ffmpeg's";
        }
    }
    return result;
}

std::vector<int> AllPositions(const OpenedVideo& video) {
    // A negative length counts as zero, since its cast would ask for a huge vector; a length of 3
    // gives 0, 1, 2.
    std::vector<int> positions(static_cast<std::size_t>(std::max(video.Length(), 0)));
    std::iota(positions.begin(), positions.end(), 0);
    return positions;
}

}  // namespace avitest

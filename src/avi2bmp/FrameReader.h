#pragma once
// A reader of one video's frames for the converter, on a file handle of its own, so that several
// can decode the same video side by side. Frames go straight into the bitmap they are saved from.
#include <memory>
#include <string>

#include "MediaFile.h"
#include "Playvideo.h"

using DecodedFrame = avifile::DecodedFramePtr;

class FrameReader {
public:
    // format: the frames' size and layout, as the window's reader asks for them; threads: how
    // many its decoder may use. Null when the file cannot be opened again or no decoder reads
    // its video stream.
    static std::unique_ptr<FrameReader> Open(const std::string& video, const BITMAPINFOHEADER& format,
                                             int threads);
    // A reader of a video in another container than AVI, opened already.
    static std::unique_ptr<FrameReader> Over(std::unique_ptr<avifile::MediaVideo> video);

    // Decodes frame position (from 0) into frame, a 24-bit bitmap of the video's size. False,
    // with frame as it was, when that frame cannot be read or decoded.
    bool ReadInto(int position, TBitmap& frame);

    // The same in two steps, for a reader whose decoder should go on while another thread
    // converts: frame position decoded, null when it cannot be read or decoded; then its pixels
    // converted into frame, false as for ReadInto.
    DecodedFrame Decode(int position);
    static bool ConvertInto(const DecodedFrame& decoded, TBitmap& frame);

    // Why the last frame that could not be read could not, where the video-file layer says.
    std::string LastError() const;

private:
    FrameReader() = default;

    avifile::AviFilePtr file_;
    avifile::AviStreamPtr stream_;
    avifile::GetFramePtr frames_;
    std::unique_ptr<avifile::MediaVideo> media_;  // in place of the three above
};

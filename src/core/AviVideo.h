#pragma once
// An AVI file's first video stream, opened the one way the window and the converter both open
// it: its records, its frame size, frame count and whole-number frame rate, and its frames
// decoded into plain 24-bit memory. No box, no window: a fault comes back with its cause.
#include <memory>
#include <string>

#include "Expected.h"
#include "FrameBuffer.h"
#include "VfwHandles.h"

// The video-file layer stays ready while a video of it is open.
class AviFileLibrary {
public:
    AviFileLibrary() { AVIFileInit(); }
    ~AviFileLibrary() { AVIFileExit(); }
    AviFileLibrary(const AviFileLibrary&) = delete;
    AviFileLibrary& operator=(const AviFileLibrary&) = delete;
};

struct AviVideo {
    AviFileLibrary library;  // first made, last let go
    avifile::AviFilePtr file;
    avifile::AviStreamPtr stream;
    AVIFILEINFOA fileInfo{};
    AVISTREAMINFOA streamInfo{};
    BITMAPINFOHEADER format{};  // the frames as they are asked for: 24 bits, the video's size
    int width = 0;
    int height = 0;
    int frameCount = 0;  // the length the file reports, not the video stream's own
    int framesPerSecond = 0;
    // For a video opened from a file found: the rate the ffmpeg command writes its frames at,
    // FFmpeg's guess; 0/0 where it finds none.
    int guessedRate = 0;
    int guessedScale = 0;
};

// handler: the file handler's class the open call is given, as the caller holds it. A video
// opened once already, and opened again for one more reader, need not have its frames' size
// checked against its header again (a first frame decoded for each reader). A file that does
// not open as a usable video gives the fault the converter says of it: CannotOpen, NotAvi,
// NoVideoStream, UnreadableVideoStream, UnusableHeader, or HeaderSizeUnlikeFrames with both
// sizes, with FFmpeg's cause where it gave one.
enum class FrameSizeCheck { Check, CheckedAlready };
Expected<std::unique_ptr<AviVideo>> OpenAviVideo(const std::string& path, const GUID& handler = CLSID_AVIFile,
                                                 FrameSizeCheck check = FrameSizeCheck::Check);

// Frame index (from 0) of the video stream into frame, a buffer of the video's size; a frame
// reader opens for this one read, while the stream keeps the decoder's state between reads.
// A fault, NoDecoder where no decoder reads the stream and FrameUnreadable where that frame
// cannot be read or decoded, with FFmpeg's cause, leaves frame as it was.
Expected<void> ReadAviFrame(const AviVideo& video, int index, FrameBuffer& frame);

#pragma once
// Why something done with a video failed: what failed, with the cause beneath it carried
// unchanged from where it happened to where it is said, FFmpeg's error code or the system's
// errno. The one fault value of the video-file layer, the video core and the converter; each
// program turns it into words in one place of its own.
#include <string>

struct VideoFault {
    enum class Kind {
        None,
        CannotOpen,  // the file: the system's or FFmpeg's cause
        NotRegularFile,  // a folder, a FIFO, a device: never opened, since opening may block
        NotAvi,  // read as AVI, its header is no AVI header or is damaged
        NoVideoStream,
        UnreadableVideoStream,  // the header names a video stream that FFmpeg cannot read
        UnusableHeader,  // the video header gives no frame size or frame rate
        CannotReadStreams,  // FFmpeg could not learn the file's streams
        FrameSizeRefused,  // width x height: not one of 1 to 16384 pixels a side
        FrameSizeTooLarge,  // width x height: more than FFmpeg's decoders take
        HeaderSizeUnlikeFrames,  // the header gives width x height, the frames decode to frameWidth x frameHeight
        NoDecoder,  // detail: the codec's name, where it has one
        CannotOpenDecoder,
        CannotTurn,  // detail: the pixel format the display matrix cannot turn
        NotEnoughMemory,
        FrameUnreadable,  // a frame that could not be read or decoded
    };

    Kind kind = Kind::None;
    int ffmpeg = 0;  // FFmpeg's error code (an AVERROR, below 0), 0 for none
    int systemError = 0;  // errno, where the system failed beneath no FFmpeg call
    std::string detail;
    int width = 0;  // for FrameSizeRefused and HeaderSizeUnlikeFrames
    int height = 0;
    int frameWidth = 0;  // for HeaderSizeUnlikeFrames
    int frameHeight = 0;

    explicit operator bool() const { return kind != Kind::None; }
};

inline VideoFault FaultOf(VideoFault::Kind kind, int ffmpeg = 0, std::string detail = {})
{
    VideoFault fault;
    fault.kind = kind;
    fault.ffmpeg = ffmpeg;
    fault.detail = std::move(detail);
    return fault;
}

#pragma once
// Why something done with a video failed: what failed, with the cause beneath it carried
// unchanged from where it happened to where it is said, FFmpeg's error code or the system's
// errno. The one fault value of dib's files, the video-file layer, the video core and the
// converter; each program turns it into words in one place of its own.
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
        CannotMakeFolder,  // path: the folder the frames go to; the system's cause
        CannotCreateFile,  // path: a frame's file, or its temporary beside it
        CannotWriteFile,  // path: as for CannotCreateFile; a full disk is ENOSPC
        CannotConvertFrame,  // frame: its pixels for the file at path; FFmpeg's cause
    };

    Kind kind = Kind::None;
    int ffmpeg = 0;  // FFmpeg's error code (an AVERROR, below 0), 0 for none
    int systemError = 0;  // errno, where the system failed beneath no FFmpeg call
    std::string detail;
    std::string path;  // the file or folder it happened to, where one is named
    int frame = 0;  // the frame's number, from 1 as in the file names; 0 for none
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

// What the system refused, with its errno, on the file or folder at path.
inline VideoFault SystemFault(VideoFault::Kind kind, int systemError, std::string path = {})
{
    VideoFault fault;
    fault.kind = kind;
    fault.systemError = systemError;
    fault.path = std::move(path);
    return fault;
}

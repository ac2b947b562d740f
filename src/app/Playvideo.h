#pragma once
// Unit Playvideo: the window's AVI reader, over the video core's.
#include <memory>
#include <string>

#include "AviVideo.h"
#include "Graphics.h"

// Reads an AVI file's first video stream: its frame size, frame count and whole-number frame
// rate, and one decoded frame at a time as a 24-bit bitmap. One staging bitmap serves every
// frame, so no two GetFrame calls may run at once.
class TMyAVI {
public:
    TMyAVI();
    ~TMyAVI();
    TMyAVI(const TMyAVI&) = delete;
    TMyAVI& operator=(const TMyAVI&) = delete;

    // Makes fileName the current video, letting go of the one before. True when a usable video
    // stream is open; otherwise the reader holds no file, FrameCount is 0 and GetFrame does
    // nothing.
    bool OpenAVIFile(const std::string& fileName);

    // target receives its own copy of frame index (counted from 0). An index outside the video
    // stream, or a frame that cannot be read or decoded, leaves target as it was, and
    // LastFrameMissing says so; with no decoder for the stream a box says so, once per call.
    void GetFrame(TBitmap* target, int index);

    GUID HandlerClsid;
    PAVIFILE AviFile = nullptr;  // the open video's, null while none is open
    PAVISTREAM VideoStream = nullptr;  // its first video stream
    std::unique_ptr<AVIFILEINFOA> FileInfo;
    std::unique_ptr<AVISTREAMINFOA> StreamInfo;
    std::unique_ptr<BITMAPINFOHEADER> FrameFormat;
    std::unique_ptr<TBitmap> FrameBitmap;
    int FramesPerSecond = 0;
    int VideoWidth = 0;
    int VideoHeight = 0;
    int FrameCount = 0;
    VideoFault OpenFault;  // why the last OpenAVIFile failed; of kind None while a video is open
    bool LastFrameMissing = false;  // the last GetFrame gave its target no new frame

private:
    void Close();

    std::unique_ptr<AviVideo> video_;  // owns what AviFile and VideoStream point to
    FrameBuffer frame_;  // the decoded frame, before it is copied to FrameBitmap
};

// The program's one reader; it lives as long as the process.
extern TMyAVI* VideoReader;

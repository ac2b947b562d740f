#pragma once
// Unit Mediavideo: the window's reader of videos in containers other than AVI (MP4 from a
// phone, QuickTime, Matroska, WebM, MPEG-TS, ...), over the video core's one source of frames:
// the frames avi2bmp writes for the same video, turned upright as the stream's display matrix
// says.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Expected.h"
#include "Graphics.h"
#include "VideoSource.h"

class TMediaVideo {
public:
    // The fault the converter says of the file where FFmpeg reads no video in it.
    static Expected<std::unique_ptr<TMediaVideo>> Open(const std::string& fileName);

    // The frames there can be at most; the decoder may give fewer.
    int FrameCount() const { return source_->Timeline().count; }
    // Frames a second on average, over the whole video; 0 where the file does not say.
    double AverageRate() const { return source_->Timeline().AverageRate(); }

    // What is done with each frame in turn, once target holds it (read) or, when it could not be
    // read, still holds what it held; false ends the reading there.
    using FrameStep = std::function<bool(int index, bool read)>;
    // The first frames frames in turn, each as target's own copy, on this thread; it ends early
    // where the video's frames do.
    void ReadFrames(int frames, TBitmap* target, const FrameStep& step);

    // Pictures that did not decode, and so took no frame index, as in avi2bmp's files.
    int PicturesLost() const { return source_->PicturesLost(); }
    // Where the file ends before the frames its header lists: those listed, and those in the
    // file; 0 and 0 otherwise.
    std::int64_t FramesListed() const { return source_->Timeline().framesListed; }
    std::int64_t FramesInFile() const { return source_->Timeline().framesInFile; }

private:
    explicit TMediaVideo(std::unique_ptr<VideoSource> source);

    std::unique_ptr<VideoSource> source_;
    TBitmap staging_;  // each frame on its way to the target
};

#pragma once
// A reader of one video's frames for the frame pipeline, on a file handle of its own, so that
// several can decode the same video side by side. Frames go straight into the buffer they are
// saved from.
#include <memory>
#include <string>

#include "AviVideo.h"
#include "FrameBuffer.h"
#include "MediaFile.h"
#include "VideoFault.h"

class FrameReader {
public:
    // The AVI video at path, opened again, its frames decoded with threads threads (0 for
    // FFmpeg's own choice from the cores). Null with the cause in fault when the file cannot be
    // opened again or no decoder reads its video stream.
    static std::unique_ptr<FrameReader> Open(const std::string& path, int threads, VideoFault& fault);
    // The same on an AVI video opened already, whose stream has no reader yet.
    static std::unique_ptr<FrameReader> On(std::shared_ptr<AviVideo> video, int threads, VideoFault& fault);
    // A reader of a video in another container than AVI, opened already.
    static std::unique_ptr<FrameReader> Over(std::unique_ptr<avifile::MediaVideo> video);

    // The frames it is going to be asked for, in order, so that its decoder may leave the
    // pictures no other frame needs undecoded.
    void Expect(const avifile::WantedFrames& frames);

    // Decodes frame position (from 0) into frame, a buffer of the video's size. False, with
    // frame as it was, when that frame cannot be read or decoded.
    bool ReadInto(int position, FrameBuffer& frame);

    // The same in two steps, for a reader whose decoder should go on while another thread
    // converts: frame position decoded, null when it cannot be read or decoded; then its pixels
    // converted into frame, false as for ReadInto.
    avifile::DecodedFramePtr Decode(int position);
    static bool ConvertInto(const avifile::DecodedFramePtr& decoded, FrameBuffer& frame);
    // The same, left for the thread that first asks frame for its pixels: decoded goes with it.
    static void ConvertLater(avifile::DecodedFramePtr decoded, FrameBuffer& frame);

    // The last frame that could not be read lies past the video's end, which only the decoder
    // finds in containers other than AVI.
    bool Ended() const;
    // Why the last frame that could not be read could not.
    const VideoFault& LastFault() const { return lastFault_; }

    // In containers other than AVI: pictures that failed to decode and so have no frame, and
    // FFmpeg's error code for the last failure.
    int PicturesLost() const;
    int LossCause() const;

private:
    FrameReader() = default;
    bool Failed();

    std::shared_ptr<AviVideo> avi_;
    avifile::GetFramePtr frames_;
    std::unique_ptr<avifile::MediaVideo> media_;  // in place of the two above
    VideoFault lastFault_;
};

#pragma once
// Videos in any container FFmpeg reads (MP4, QuickTime, Matroska, WebM, MPEG-TS, ...), for
// callers that see no FFmpeg type. Which container a file is, is known by its content, never by
// its name. A video's frames are its best video stream's, as the ffmpeg command picks it: one
// position for each frame its decoder gives, once, in the order it gives them, as the ffmpeg
// command writes them with -fps_mode passthrough, at the first frame's size, turned upright as
// the stream's display matrix says.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Expected.h"
#include "VideoFile.h"
#include "Vfw.h"
#include "WantedFrames.h"

class HeldFrameConversion;

namespace avifile {

class MediaPackets;
class FrameDecoder;
class DisplayRotation;

// Whether FFmpeg's decoders take pictures of width x height at all: past some 16000 pixels a
// side they refuse to open.
bool FFmpegDecodesFrameSize(int width, int height);

class MediaVideo {
public:
    // The video of a file found (FindVideoFile): reads every packet of the stream once, without
    // decoding, to learn what it can of its frames, then decodes the first. threads: for the
    // decoder, 0 for FFmpeg's own choice from the cores. The file's stop, where given, ends the
    // reading of the packets early once it says so.
    static Expected<std::unique_ptr<MediaVideo>> Open(VideoFilePtr file, int threads);
    ~MediaVideo();
    MediaVideo(const MediaVideo&) = delete;
    MediaVideo& operator=(const MediaVideo&) = delete;

    // The frames' size as shown, turned: the first frame's.
    int Width() const { return format_.biWidth; }
    int Height() const { return format_.biHeight; }
    // The frames there can be at most; the decoder may give fewer.
    int FrameCount() const;
    // Where the file ends before the frames its header lists (a copy cut off part-way): the
    // frames listed, and those in the file; 0 and 0 otherwise.
    std::int64_t FramesListed() const;
    std::int64_t FramesInFile() const;
    // Whether the frames' times are in order, so that a time names a frame. Where they are not,
    // the position of the first frame whose time goes back.
    bool TimesInOrder() const;
    // Where the display matrix turns by an angle the frames are not turned by (not a quarter
    // turn, as the ffmpeg command then writes them unturned too): its clockwise degrees.
    std::optional<int> UnturnedDegrees() const;
    int TimeGoesBackAt() const;
    // Whether the packets tell the frames the decoder gives, without decoding: their times are
    // in order, none was damaged or cut short and reading them did not fail, no picture comes
    // before the first key frame, the codec's packets tell its pictures and key frames, and the
    // first frames decoded are the first foreseen. Where they do, whether the frame at position is a key frame.
    bool PacketsTellFrames();
    bool KeyFrameAt(int position) const;
    // Where times are in order: each position's time, in nanoseconds from the first frame's,
    // and when the last frame's time on view ends.
    const std::vector<std::int64_t>& FrameTimes() const { return times_; }
    std::int64_t EndTime() const { return endTime_; }
    // How long the frames are on view altogether, in nanoseconds: up to EndTime where times are
    // in order, else their durations added up; 0 where the file gives neither.
    std::int64_t Duration() const;

    // The frames Decode is going to be asked for, in order: pictures of no other frame, which no
    // picture refers to, are then not decoded.
    void Want(const WantedFrames& frames);
    // Frames decoded from here on by a decoder of that many threads, as for Open. False with the
    // cause in fault when it cannot open; no frame is then given.
    bool DecodeWith(int threads, VideoFault& fault);
    // The position of the key frame from which the frames up to position decode after a jump; 0
    // where only decoding from the start finds them.
    int KeyFrameAtOrBefore(int position) const;

    // The frame at position, decoded and held apart from the video until AVIDecodedFrameRelease,
    // converted with AVIDecodedFrameConvertInto into pixel rows as AVIStreamGetFrameInto writes
    // them. Null when it cannot be read or decoded.
    PDECODEDFRAME Decode(int position);
    // The last Decode gave null because the video's frames ended before position.
    bool Ended() const;
    // Why the last frame that could not be read could not.
    const VideoFault& LastFault() const { return lastFault_; }
    // Packets that gave no frame since a picture in them failed to decode, which the frames
    // after them are numbered without, as the ffmpeg command numbers them; FFmpeg's error code
    // for the last such failure.
    int PicturesLost() const;
    int LossCause() const;

private:
    MediaVideo() = default;
    bool OpenDecoder(int threads, VideoFault& fault);
    const DisplayRotation& Rotation() const;

    std::unique_ptr<MediaPackets> packets_;
    std::unique_ptr<FrameDecoder> decoder_;
    int threads_ = 0;
    BITMAPINFOHEADER format_{};
    VideoFault lastFault_;
    std::vector<std::int64_t> times_;
    std::int64_t endTime_ = 0;
    std::shared_ptr<HeldFrameConversion> conversion_;  // with the display matrix's turn
};

}  // namespace avifile

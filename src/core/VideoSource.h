#pragma once
// Any video opened for its frames, the one way the converter opens one, whatever its
// container: its frames' size, its timeline, and readers that decode the chosen frames into
// frame memory. The container is known by the file's content, as FFmpeg reads it. AVI files go
// the window's way (its reader's size and index positions, a frame for each chunk) but where the
// ffmpeg command writes frames at a whole fraction of the header's rate: a frame for every so
// many chunks then, as AviFrameStep.h tells; any other
// container gives the frames its best video stream's decoder gives, in their order.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ChosenFrames.h"
#include "DecodingRuns.h"
#include "FrameList.h"
#include "FrameTaker.h"
#include "FrameTimeline.h"
#include "PipelineThreads.h"
#include "StopAsked.h"
#include "VideoFault.h"

struct AviFrameStep;
struct AviVideo;
class FrameReader;
namespace avifile {
class MediaVideo;
}

// What the caller knows, before the video opens, of the frames it is going to choose: whether
// they start at the first, and how far apart they lie. In containers other than AVI the first
// frame is decoded as the video opens: by a decoder of every CPU's threads where those decode
// on from it to the frames chosen, of one thread where a jump may reach them (a range starting
// later, a step longer than the threads read ahead), whose threads are better chosen once the
// frames are.
struct ChoiceToCome {
    bool fromTheFirst = true;
    int every = 1;
};

class VideoSource {
public:
    // cpus: the CPUs its decoders may keep busy. Null with the cause in fault. Asked to stop,
    // it reads no more of the file than it has: the caller asks again after.
    static std::unique_ptr<VideoSource> Open(const std::string& path, int cpus, ChoiceToCome choice, VideoFault& fault,
                                             const StopAsked& stopAsked = {});
    ~VideoSource();
    VideoSource(const VideoSource&) = delete;
    VideoSource& operator=(const VideoSource&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    const FrameTimeline& Timeline() const { return timeline_; }

    // Readers for the first files of the frames chosen. In AVI files, runs of frames that each
    // decode on from a key frame of their own decode side by side, each reader converting its
    // own; frames that stand alone are runs of one. Other frames have one reader, whose decoder
    // has threads of its own, fewer where the frames lie so far apart that each is reached by a
    // jump; all as CpuSplit.h divides the CPUs. Pictures that no chosen frame needs are left
    // undecoded where the packets tell which they are. False with the cause in fault when no
    // decoder reads the stream.
    bool PrepareReaders(const ChosenFrames& frames, int files, VideoFault& fault);
    // The chosen frames of files files in turn, as DecodeInFileOrder hands them over.
    bool Decode(const ChosenFrames& frames, int files, const FrameTaker& take, const StopAsked& stopAsked,
                PipelineThreads threads);

    // Which frames files files of the frames chosen hold, as a conversion writes them, and no
    // file written: from what the container tells without decoding, the index of an AVI file or
    // the packets of another container, where that tells every frame; else by decoding them as
    // a conversion does. False with the cause in fault when no decoder reads the stream. Either
    // this or PrepareReaders, once.
    bool List(const ChosenFrames& frames, int files, const StopAsked& stopAsked, FrameList& list, VideoFault& fault);

    // Why the last frame that could not be read could not.
    VideoFault LastFrameFault() const;
    // Pictures of other containers that did not decode, and so took no frame number, and
    // FFmpeg's error code for the last of them.
    int PicturesLost() const;
    int LossCause() const;

private:
    struct ReadersWanted {
        int count;
        int threads;  // each one's decoder's
    };

    VideoSource() = default;
    // The positions in the stream of the frames chosen: AVI chunks, where a frame spans several.
    ChosenFrames Positions(const ChosenFrames& frames) const;
    ReadersWanted PrepareRuns(const ChosenFrames& frames, int files);
    bool ListedByIndex(const ChosenFrames& frames, int files, FrameList& list);
    bool DecodesToItsOwnPicture(long chunk) const;
    bool ListedByDecoding(const ChosenFrames& frames, int files, const StopAsked& stopAsked, FrameList& list,
                          VideoFault& fault);

    std::string path_;
    int cpus_ = 1;
    int width_ = 0;
    int height_ = 0;
    FrameTimeline timeline_;
    std::shared_ptr<AviVideo> avi_;  // its stream the first reader's
    std::unique_ptr<AviFrameStep> aviStep_;
    std::unique_ptr<avifile::MediaVideo> media_;  // until its reader takes it
    std::vector<std::unique_ptr<FrameReader>> readers_;
    // How the files go to the readers, as DecodeInFileOrder deals them.
    std::vector<FileRun> runs_;
    std::size_t heldPerReader_ = 2;
    bool holdAhead_ = false;
};

// FFmpeg's words for one of its error codes, a system error's as the system says it.
std::string FFmpegErrorText(int code);

#pragma once
// The packets of one stream of an AVI file, through FFmpeg's "avi" demuxer whatever the file's
// name. Timestamps are the demuxer's: for video, the chunk's position in the stream counted
// from the stream header's start value, empty chunks included.
#include "ContainerFile.h"
#include "FFmpegHandles.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace avifile {

class Demuxer {
public:
    // The stream at that index of the file found as AVI, its container opened where it was not.
    // The fault's FFmpeg cause: why FFmpeg cannot read the file as AVI, 0 where it has no stream
    // at that index.
    static Expected<std::unique_ptr<Demuxer>> Over(std::unique_ptr<ContainerFile> file, int streamIndex);

    const AVCodecParameters& Parameters() const;
    AVRational TimeBase() const { return Stream()->time_base; }
    // Where learnt: the ffmpeg command's rate for the file's first video stream; 0/0 otherwise.
    AVRational RateGuessed() const { return file_->GuessedRate(); }

    // The stream's next packet, in file order. False at the end of the stream, on a read
    // error, or once this run has read more packets than the file could hold, so that no
    // damaged file keeps a reader going for ever. Fault then says why.
    bool Read(AVPacket& packet);

    // Goes to the key frame at or before timestamp, or to the stream's start when the file's
    // index names none that far back. False when the file can no longer be read, and every
    // Read after it fails for the same cause, Fault's.
    bool SeekToKeyFrame(std::int64_t timestamp);
    // Goes back to the stream's start by opening the file again, so that what the demuxer
    // carries from chunk to chunk (a palette) starts afresh. False as for SeekToKeyFrame.
    bool Restart() { return Load(); }

    // Why the last Read or SeekToKeyFrame that gave false did: FFmpeg's error code, AVERROR_EOF
    // at the end of the file; 0 when the packets read reached their limit, or the file, opened
    // again, no longer has the stream.
    int Fault() const { return fault_; }

    // From the file's index: the timestamp of the key frame at or before timestamp.
    std::optional<std::int64_t> KeyFrameAtOrBefore(std::int64_t timestamp) const;
    // The timestamp of the chunk whose picture is on view at timestamp: that chunk itself, or,
    // for an empty chunk, the last one before it that carries data (an empty chunk repeats the
    // picture before it). Nullopt when only empty chunks come first. Without an index in the
    // file every chunk is taken to carry data.
    std::optional<std::int64_t> PictureChunkFor(std::int64_t timestamp) const;

    // From the file's index: every chunk that carries a picture is marked a key frame. False
    // without an index in the file, which gives no way to know.
    bool EveryPictureKey() const;
    // Whether the file has an index, so that the two above tell what lies in the file.
    bool Indexed() const { return file_->Opened() && file_->IndexedEntries() > 0; }

private:
    Demuxer(std::unique_ptr<ContainerFile> file, int streamIndex)
        : file_(std::move(file)), streamIndex_(streamIndex) { }
    bool Load();
    bool Failed(int fault);
    AVStream* Stream() const { return &file_->Stream(); }

    struct Landing {
        std::int64_t pos;
        std::int64_t timestamp;
    };

    std::unique_ptr<ContainerFile> file_;
    int streamIndex_;
    int fault_ = 0;
    // After a seek, the key frame's chunk it goes to, until the first packet is read; from then
    // on, what the demuxer's timestamps are off by.
    std::optional<Landing> landing_;
    std::int64_t shift_ = 0;
};

}  // namespace avifile

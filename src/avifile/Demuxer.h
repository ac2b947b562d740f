#pragma once
// The packets of one stream of an AVI file, through FFmpeg's "avi" demuxer whatever the file's
// name. Timestamps are the demuxer's: for video, the chunk's position in the stream counted
// from the stream header's start value, empty chunks included.
#include "FFmpegHandles.h"

#include <cstdint>
#include <optional>
#include <string>

namespace avifile {

class Demuxer {
public:
    // Null when FFmpeg cannot read the file as AVI, with fault set to its error code, or has no
    // stream at that index, with fault 0.
    static std::unique_ptr<Demuxer> Open(const std::string& path, int streamIndex, int& fault);

    const AVCodecParameters& Parameters() const;
    AVRational TimeBase() const { return Stream()->time_base; }

    // The stream's next packet, in file order. False at the end of the stream, on a read
    // error, or once this run has read more packets than the file could hold, so that no
    // damaged file keeps a reader going for ever. Fault then says why.
    bool Read(AVPacket& packet);

    // Goes to the key frame at or before timestamp, or to the stream's start when the file's
    // index does not reach that far back. False when the file can no longer be read, and every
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
    bool Indexed() const { return format_ && fileIndexed_; }

private:
    Demuxer(std::string path, int streamIndex) : path_(std::move(path)), streamIndex_(streamIndex) { }
    bool Load();
    bool Failed(int fault);
    AVStream* Stream() const { return format_->streams[streamIndex_]; }

    std::string path_;
    int streamIndex_;
    FormatContextPtr format_;
    std::int64_t packetBudget_ = 0;
    std::int64_t packetsRead_ = 0;
    bool fileIndexed_ = false;
    int fault_ = 0;
};

}  // namespace avifile

#pragma once
// One video stream of a container as the layer reads it, whatever the container: its codec's
// parameters and time base, its packets in file order, a way back to a key frame and a way back
// to the start. What each kind of container knows beyond that (an AVI file's index, the packets
// of the others read once for their frames) stays with its own kind.
#include "ContainerFile.h"
#include "FFmpegHandles.h"

#include <cstdint>
#include <memory>

namespace avifile {

class Container {
public:
    virtual ~Container() = default;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    const AVCodecParameters& Parameters() const { return file_->Parameters(); }
    const AVStream& Stream() const { return file_->Stream(); }
    AVRational TimeBase() const { return Stream().time_base; }

    // The stream's next packet, in file order. The fault is FrameUnreadable, with FFmpeg's
    // code: AVERROR_EOF at the end of the stream.
    virtual Expected<void> Read(AVPacket& packet) = 0;
    // Makes Read give next the packets from the key frame at or before timestamp (in the
    // stream's time base), or from further back; from the stream's start where no key frame is
    // known that far back. A fault as Read's when the file can no longer be read, and every Read
    // after it then fails for the same cause.
    virtual Expected<void> SeekToKeyFrame(std::int64_t timestamp) = 0;
    // Makes Read give the stream from its start. A fault as SeekToKeyFrame's.
    virtual Expected<void> Restart() = 0;

protected:
    explicit Container(std::unique_ptr<ContainerFile> file) : file_(std::move(file)) { }
    ContainerFile& File() const { return *file_; }
    // Opens the container from the file's start; once that fails, every read gives its cause.
    Expected<void> Reopen(const ContainerFile::Opening& opening);
    Expected<void> ReadFromFile(AVPacket& packet);
    static VideoFault Unreadable(int ffmpeg) { return FaultOf(VideoFault::Kind::FrameUnreadable, ffmpeg); }

private:
    std::unique_ptr<ContainerFile> file_;
    int openFault_ = 0;
};

}  // namespace avifile

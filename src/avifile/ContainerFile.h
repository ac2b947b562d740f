#pragma once
// A video file as FFmpeg reads it, opened the one way the layer opens one: the system's file
// opened once and kept, its container found from its name or its first bytes as
// avformat_open_input finds it, and the container opened over that same file, again whenever
// reading must start afresh (a rewind, a palette that only the start sets), so that one video
// costs one open of its file. Only the chosen stream's packets are read, the others discarded
// unread; a packet budget, or the caller's stop, keeps a damaged file from holding a reader for
// ever.
#include "Expected.h"
#include "FFmpegHandles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace avifile {

struct CodecParametersFreer {
    void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
};
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersFreer>;

class ContainerFile {
public:
    // How the container opens. stream: the stream read, kBest for the ffmpeg command's pick among
    // the video streams, kLater for one Choose picks. learnStreams: FFmpeg reads the first
    // packets to learn the streams, as the ffmpeg command has it before it picks one or guesses a
    // rate; where mayStayUnknown, a failure to do so leaves them as the header gave them.
    // packetBudget: reading ends after more packets than the file could hold, each at least an
    // 8-byte chunk header.
    static constexpr int kBest = -1;
    static constexpr int kLater = -2;
    struct Opening {
        int stream = kBest;
        bool learnStreams = false;
        bool mayStayUnknown = false;
        bool packetBudget = false;
    };

    // The regular file at path opened, and its container found (not opened yet). format: the
    // container it is read as, null for FFmpeg's own pick. stopAsked, where given, ends any read
    // that waits or takes long once it says so. A folder, a FIFO or a device is never opened:
    // opening a FIFO waits for a writer.
    static Expected<std::unique_ptr<ContainerFile>> Find(const std::string& path, const AVInputFormat* format = nullptr,
                                                         std::function<bool()> stopAsked = {});
    ~ContainerFile();
    ContainerFile(const ContainerFile&) = delete;
    ContainerFile& operator=(const ContainerFile&) = delete;

    const std::string& Path() const { return path_; }
    // Reads from here on go on whatever the stop given to Find says.
    void IgnoreStop() { stopAsked_ = {}; }
    bool Avi() const;
    // At most limit bytes from the file's start, fewer when it is shorter, for a reader of the
    // file's own headers; the container reads on where it was.
    Expected<std::vector<std::uint8_t>> Start(std::size_t limit);

    // Opens the container from the file's start, closing it first where it was open. Its
    // faults: CannotOpen (FFmpeg's cause), CannotReadStreams, NoVideoStream where no stream is
    // picked, CannotOpen with no cause where the stream given is not in the file.
    Expected<void> Open(const Opening& opening);
    // For a container opened with kLater: the stream read from now on, and the budget; CannotOpen
    // with no cause where the file has no such stream.
    Expected<void> Choose(int stream, bool packetBudget);
    bool Opened() const { return context_ != nullptr; }

    AVFormatContext& Context() const { return *context_; }
    int StreamIndex() const { return stream_; }
    AVStream& Stream() const { return *context_->streams[stream_]; }
    // The stream's parameters as its header gave them, before any packet was read to learn more:
    // for a stream given by the caller; the learnt ones otherwise.
    const AVCodecParameters& Parameters() const { return given_ ? *headers_[stream_] : *Stream().codecpar; }
    // How many entries the file's own index gave the stream, counted as the container opened:
    // the demuxer adds to it as it reads.
    int IndexedEntries() const { return indexed_; }
    // Where the streams were learnt: the rate the ffmpeg command writes the first video stream's
    // frames at, its guess from their timestamps and codec; 0/0 where it finds none.
    AVRational GuessedRate() const { return rate_; }

    // The stream's next packet, in file order. The fault's FFmpeg code: AVERROR_EOF at the end,
    // 0 when the packet budget ran out.
    Expected<void> Read(AVPacket& packet);
    // Goes to the key frame at or before timestamp, as av_seek_frame does; false when it cannot.
    bool Seek(std::int64_t timestamp);

private:
    ContainerFile(std::string path, const AVInputFormat* format, std::function<bool()> stopAsked);
    static int Interrupted(void* file);
    static VideoFault Failed(VideoFault::Kind kind, int code);

    std::string path_;
    const AVInputFormat* format_;
    std::function<bool()> stopAsked_;
    IoContextPtr io_;  // null for containers that read no file of their own
    FormatContextPtr context_;
    // Each stream's parameters and index entries as the container opened, before any packet.
    std::vector<CodecParametersPtr> headers_;
    std::vector<int> indexedAtOpen_;
    bool given_ = false;  // the stream was the caller's choice
    int stream_ = -1;
    int indexed_ = 0;
    AVRational rate_{0, 0};
    std::int64_t packetBudget_ = -1;  // none
    std::int64_t packetsRead_ = 0;
};

}  // namespace avifile

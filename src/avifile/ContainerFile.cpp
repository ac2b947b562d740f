/*
 * Finds the container format of a file on disk, opens it through FFmpeg and gives the packets of
 * one chosen stream. Find checks the path and settles the format, Open builds a fresh demuxer
 * context from the file's start, Choose fixes the stream and the limit on packets, and Read and
 * Seek then work on that stream. The byte reader io_, where there is one, outlives each context,
 * so the file can be opened again through it. A caller's wish to stop reaches FFmpeg through the
 * interrupt callback.
 */
#include "ContainerFile.h"

#include "VideoFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace avifile {
namespace {

bool AttachedPicture(const AVStream& stream) { return stream.disposition & AV_DISPOSITION_ATTACHED_PIC; }

// The ffmpeg command's pick among the video streams: the largest picture, ahead of it one that
// gave packets while the streams were probed, then one marked as the default; cover art last,
// and the first of equals. The stream's index, or -1.
int BestVideoStream(const AVFormatContext& format)
{
    int best = -1;
    std::int64_t bestScore = 0;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        // A score must beat 0, so a picture of unknown size with neither flag is not picked. A
        // 640x480 default stream scores 307,200 + 5,000,000 = 5,307,200 and wins over a plain
        // 1920x1080 one at 2,073,600.
        std::int64_t score = static_cast<std::int64_t>(stream.codecpar->width) * stream.codecpar->height +
                             100'000'000 * !!(stream.event_flags & AVSTREAM_EVENT_FLAG_NEW_PACKETS) +
                             5'000'000 * !!(stream.disposition & AV_DISPOSITION_DEFAULT);
        if (AttachedPicture(stream)) score = 1;
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

AVRational FirstVideoRate(AVFormatContext& format)
{
    for (unsigned i = 0; i < format.nb_streams; ++i)
        if (format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            return av_guess_frame_rate(&format, format.streams[i], nullptr);
    return {0, 0};
}

}  // namespace

ContainerFile::ContainerFile(std::string path, const AVInputFormat* format, std::function<bool()> stopAsked)
    : path_(std::move(path)), format_(format), stopAsked_(std::move(stopAsked))
{ }

ContainerFile::~ContainerFile() { context_.reset(); }  // before the file it reads

VideoFault ContainerFile::Failed(VideoFault::Kind kind, int code) { return FaultOf(kind, code); }

// FFmpeg calls this during blocking work and gives up when it returns nonzero. The pointer is the
// ContainerFile itself, so the object has to stay at one address while io_ or context_ lives.
int ContainerFile::Interrupted(void* file)
{
    const auto& stopAsked = static_cast<ContainerFile*>(file)->stopAsked_;
    return stopAsked && stopAsked() ? 1 : 0;
}

// As avformat_open_input finds a container: by the name alone for those that read no file of
// their own, else from the file's first bytes, which then stay in the file's buffer for the
// container to read.
Expected<std::unique_ptr<ContainerFile>> ContainerFile::Find(const std::string& path, const AVInputFormat* format,
                                                             std::function<bool()> stopAsked)
{
    struct stat named { };
    if (::stat(path.c_str(), &named) != 0) return SystemFault(VideoFault::Kind::CannotOpen, errno, path);
    // stat follows symbolic links, so a link to a regular file passes. Pipes and devices are
    // turned away before avio_open2, which could block on them.
    if (!S_ISREG(named.st_mode)) {
        VideoFault fault = FaultOf(VideoFault::Kind::NotRegularFile);
        fault.path = path;
        return fault;
    }
    std::unique_ptr<ContainerFile> file(new ContainerFile(path, format, std::move(stopAsked)));
    if (!file->format_) {
        AVProbeData byName{};
        byName.filename = path.c_str();
        int score = AVPROBE_SCORE_RETRY;
        file->format_ = av_probe_input_format2(&byName, 0, &score);
    }
    // Such a format does its own reading: io_ stays empty, Start gives no bytes and Open leaves
    // the context's pb unset.
    if (file->format_ && (file->format_->flags & AVFMT_NOFILE)) return file;
    const AVIOInterruptCB interrupt{file->stopAsked_ ? &ContainerFile::Interrupted : nullptr, file.get()};
    AVIOContext* opened = nullptr;
    if (const int result = avio_open2(&opened, path.c_str(), AVIO_FLAG_READ, &interrupt, nullptr); result < 0)
        return Failed(VideoFault::Kind::CannotOpen, result);
    file->io_.reset(opened);
    if (!file->format_) {
        if (const int result = av_probe_input_buffer2(file->io_.get(), &file->format_, path.c_str(), nullptr, 0, 0);
            result < 0)
            return Failed(VideoFault::Kind::CannotOpen, result);
    }
    return file;
}

bool ContainerFile::Avi() const { return format_ && std::strcmp(format_->name, "avi") == 0; }

Expected<std::vector<std::uint8_t>> ContainerFile::Start(std::size_t limit)
{
    std::vector<std::uint8_t> bytes;
    if (!io_) return bytes;
    const std::int64_t reading = avio_tell(io_.get());
    if (const std::int64_t result = avio_seek(io_.get(), 0, SEEK_SET); result < 0)
        return Failed(VideoFault::Kind::CannotOpen, static_cast<int>(result));
    bytes.resize(limit);
    std::size_t filled = 0;
    while (filled < limit) {
        // avio_read takes an int, so the pieces are kept to 1 MiB: a limit of 2,500,000 is asked
        // for as 1,048,576, again 1,048,576 and then 402,848 when each read is full.
        const int chunk = static_cast<int>(std::min<std::size_t>(limit - filled, 1 << 20));
        const int got = avio_read(io_.get(), bytes.data() + filled, chunk);
        if (got == AVERROR_EOF || got == 0) break;
        if (got < 0) return Failed(VideoFault::Kind::CannotOpen, got);
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    if (const std::int64_t result = avio_seek(io_.get(), reading, SEEK_SET); result < 0)
        return Failed(VideoFault::Kind::CannotOpen, static_cast<int>(result));
    return bytes;
}

Expected<void> ContainerFile::Open(const Opening& opening)
{
    context_.reset();
    headers_.clear();
    indexedAtOpen_.clear();
    stream_ = -1;
    AVFormatContext* context = avformat_alloc_context();
    if (!context) return Failed(VideoFault::Kind::NotEnoughMemory, AVERROR(ENOMEM));
    if (stopAsked_) context->interrupt_callback = {&ContainerFile::Interrupted, this};
    if (io_) {
        if (const std::int64_t result = avio_seek(io_.get(), 0, SEEK_SET); result < 0) {
            // Not yet held by context_, so it has to be freed by hand.
            avformat_free_context(context);
            return Failed(VideoFault::Kind::CannotOpen, static_cast<int>(result));
        }
        context->pb = io_.get();
    }
    // On failure the context is freed, and the file, ours, left open.
    if (const int result = avformat_open_input(&context, path_.c_str(), format_, nullptr); result < 0)
        return Failed(VideoFault::Kind::CannotOpen, result);
    context_.reset(context);
    // The demuxer adds to the index as it reads; only what it found in the file lists every chunk.
    for (unsigned i = 0; i < context_->nb_streams; ++i) {
        // Copied before avformat_find_stream_info runs, since that may change codecpar. Entries at
        // the same place in headers_ and indexedAtOpen_ belong to the same stream.
        CodecParametersPtr header(avcodec_parameters_alloc());
        if (!header || avcodec_parameters_copy(header.get(), context_->streams[i]->codecpar) < 0)
            return Failed(VideoFault::Kind::NotEnoughMemory, AVERROR(ENOMEM));
        headers_.push_back(std::move(header));
        indexedAtOpen_.push_back(avformat_index_get_entries_count(context_->streams[i]));
    }
    rate_ = {0, 0};
    if (opening.learnStreams) {
        if (const int result = avformat_find_stream_info(context_.get(), nullptr); result >= 0)
            rate_ = FirstVideoRate(*context_);
        else if (!opening.mayStayUnknown)
            return Failed(VideoFault::Kind::CannotReadStreams, result);
    }
    // The stream is still unset here: Choose has to follow before Read can give a packet, as
    // AviContainer::Over does for a file already open.
    if (opening.stream == kLater) return {};
    if (opening.stream >= 0) return Choose(opening.stream, opening.packetBudget);
    const int best = BestVideoStream(*context_);
    if (best < 0) return Failed(VideoFault::Kind::NoVideoStream, 0);
    auto chosen = Choose(best, opening.packetBudget);
    given_ = false;
    indexed_ = avformat_index_get_entries_count(&Stream());
    return chosen;
}

Expected<void> ContainerFile::Choose(int stream, bool packetBudget)
{
    // A stream that is not there closes the context too, so later reads fail; code 0 tells this
    // from an FFmpeg error.
    if (stream < 0 || static_cast<unsigned>(stream) >= context_->nb_streams) {
        context_.reset();
        return Failed(VideoFault::Kind::CannotOpen, 0);
    }
    stream_ = stream;
    // A stream found only once packets were read (FLV's, MPEG-PS's) has no header of its own.
    const auto index = static_cast<std::size_t>(stream);
    // With streams 0 and 1 known at opening and 2 found while probing, stream 2 has no entry in
    // headers_, so its index count is taken as it stands now.
    given_ = index < headers_.size();
    indexed_ = given_ ? indexedAtOpen_[index] : avformat_index_get_entries_count(&Stream());
    // Only the stream's packets are wanted; the demuxer then skips the others' unread.
    for (unsigned i = 0; i < context_->nb_streams; ++i)
        context_->streams[i]->discard = static_cast<int>(i) == stream_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    packetsRead_ = 0;
    packetBudget_ = -1;
    if (packetBudget) {
        const std::int64_t fileSize = avio_size(context_->pb);
        if (fileSize < 0) {
            context_.reset();
            return Failed(VideoFault::Kind::CannotOpen, static_cast<int>(fileSize));
        }
        // At 8 bytes or more a packet, a file of 800 bytes holds at most 100 and is allowed 101:
        // the spare one lets av_read_frame meet the real end and give its own code. An empty file
        // is allowed none, so Read fails at once; -1 means no limit.
        packetBudget_ = fileSize > 0 ? fileSize / 8 + 1 : 0;
    }
    return {};
}

Expected<void> ContainerFile::Read(AVPacket& packet)
{
    if (!context_) return Failed(VideoFault::Kind::FrameUnreadable, AVERROR_EOF);
    while (packetBudget_ < 0 || packetsRead_ < packetBudget_) {
        if (const int result = av_read_frame(context_.get(), &packet); result < 0)
            return Failed(VideoFault::Kind::FrameUnreadable, result);
        // Other streams' packets count as well, since the limit is on the whole file.
        ++packetsRead_;
        if (packet.stream_index == stream_) return {};
        av_packet_unref(&packet);
    }
    return Failed(VideoFault::Kind::FrameUnreadable, 0);
}

// After a failed seek the demuxer may stand elsewhere, so the caller opens the file again, as
// AviContainer::SeekToKeyFrame does through Load. On success the count starts over, since packets
// already counted may be read again.
bool ContainerFile::Seek(std::int64_t timestamp)
{
    if (!context_ || av_seek_frame(context_.get(), stream_, timestamp, AVSEEK_FLAG_BACKWARD) < 0) return false;
    packetsRead_ = 0;
    return true;
}

void ContainerFileCloser::operator()(ContainerFile* file) const { delete file; }

// The log level holds for the whole process, so FFmpeg used elsewhere in the program falls silent
// too. No format is passed on, which leaves Find to probe for one.
Expected<VideoFilePtr> FindVideoFile(const std::string& path, std::function<bool()> stopAsked)
{
    // Damaged files make FFmpeg's demuxers and decoders complain at length; our callers learn of
    // failures from our results.
    av_log_set_level(AV_LOG_QUIET);
    auto found = ContainerFile::Find(path, nullptr, std::move(stopAsked));
    if (!found) return std::move(found).error();
    return VideoFilePtr(found->release());
}

bool ReadAsAvi(const ContainerFile& file) { return file.Avi(); }

}  // namespace avifile

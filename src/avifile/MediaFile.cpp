#include "MediaFile.h"

#include "DibConverter.h"
#include "DisplayRotation.h"
#include "ForeseenFrames.h"
#include "FrameDecoder.h"
#include "FrameSideLimit.h"
#include "HeldFrame.h"
#include "ContainerFile.h"
#include "MediaPackets.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <limits>

namespace avifile {

namespace {

// Damaged files make FFmpeg's demuxers and decoders complain at length; our callers learn of
// failures from our results.
void QuietFFmpeg() { av_log_set_level(AV_LOG_QUIET); }

bool SideAccepted(int side) { return side > 0 && side <= kMaxFrameSide; }

std::int64_t Saturated(__int128 value)
{
    return static_cast<std::int64_t>(std::clamp<__int128>(value, std::numeric_limits<std::int64_t>::min(),
                                                          std::numeric_limits<std::int64_t>::max()));
}

// Nanoseconds from one timestamp of the time base to another, rounded as av_rescale_q rounds
// (to the nearest, halves away from zero), in 128 bits: a damaged file's timestamps may span
// more than 2^63. Beyond what 64 bits hold, the most they do.
std::int64_t NanosecondsBetween(std::int64_t from, std::int64_t to, AVRational timeBase)
{
    if (timeBase.num <= 0 || timeBase.den <= 0) return 0;
    const __int128 scaled = (static_cast<__int128>(to) - from) * timeBase.num * 1'000'000'000;
    const __int128 half = timeBase.den / 2;
    return Saturated((scaled >= 0 ? scaled + half : scaled - half) / timeBase.den);
}

}  // namespace

bool FFmpegDecodesFrameSize(int width, int height)
{
    return av_image_check_size(static_cast<unsigned>(width), static_cast<unsigned>(height), 0, nullptr) == 0;
}

Expected<std::unique_ptr<MediaVideo>> MediaVideo::Open(VideoFilePtr file, int threads)
{
    QuietFFmpeg();
    std::unique_ptr<MediaVideo> video(new MediaVideo);
    auto demuxer = MediaContainer::Over(std::unique_ptr<ContainerFile>(file.release()));
    if (!demuxer) return std::move(demuxer).error();
    video->packets_ = std::make_unique<MediaPackets>(std::move(*demuxer));
    const MediaContainer& packets = video->packets_->Demuxer();
    const AVCodecParameters& parameters = video->packets_->Parameters();
    if (!SideAccepted(parameters.width) || !SideAccepted(parameters.height)) {
        VideoFault fault = FaultOf(VideoFault::Kind::FrameSizeRefused);
        fault.width = parameters.width;
        fault.height = parameters.height;
        return fault;
    }
    if (VideoFault fault; !video->OpenDecoder(threads, fault)) return fault;
    auto turning = std::make_unique<Turning>(packets.Stream());
    if (!turning->turned) return FaultOf(VideoFault::Kind::NotEnoughMemory, AVERROR(ENOMEM));

    // Every frame is written at the first one's size, as the ffmpeg command scales a stream
    // whose size changes; without a first frame, the container's size stands.
    int width = parameters.width, height = parameters.height;
    if (const AVFrame* first = video->decoder_->FrameAt(0);
        first && SideAccepted(first->width) && SideAccepted(first->height)) {
        width = first->width;
        height = first->height;
    }
    const bool swapped = turning->rotation.SwapsSize();
    video->format_ = swapped ? Dib24Format(height, width) : Dib24Format(width, height);
    video->conversion_ = std::make_shared<HeldFrameConversion>(video->format_, std::move(turning));

    if (!packets.Ordered()) return video;
    const std::vector<std::int64_t>& timestamps = packets.Timestamps();
    const AVRational timeBase = packets.Stream().time_base;
    for (const std::int64_t timestamp : timestamps)
        video->times_.push_back(NanosecondsBetween(timestamps.front(), timestamp, timeBase));
    if (!timestamps.empty()) {
        const std::int64_t last = video->times_.back();
        const std::int64_t onView = NanosecondsBetween(0, packets.LastFrameDuration(), timeBase);
        video->endTime_ = Saturated(static_cast<__int128>(last) + std::max<std::int64_t>(onView, 1));
    }
    return video;
}

MediaVideo::~MediaVideo() = default;

bool MediaVideo::OpenDecoder(int threads, VideoFault& fault)
{
    auto opened = FrameDecoder::Open(*packets_, threads, FrameDecoder::MaxPixelsFor(kMaxFrameSide, kMaxFrameSide));
    threads_ = threads;
    if (opened) {
        decoder_ = std::move(*opened);
        return true;
    }
    decoder_.reset();
    const AVCodecParameters& parameters = packets_->Parameters();
    fault = FaultOf(FFmpegDecodesFrameSize(parameters.width, parameters.height) ? VideoFault::Kind::CannotOpenDecoder
                                                                                : VideoFault::Kind::FrameSizeTooLarge,
                    opened.error().ffmpeg);
    fault.width = parameters.width;
    fault.height = parameters.height;
    return false;
}

// A decoder of its own from the stream's start: FFmpeg fixes a decoder's threads when it opens.
bool MediaVideo::DecodeWith(int threads, VideoFault& fault)
{
    if (threads == threads_) return true;
    decoder_.reset();
    if (auto jumped = packets_->JumpTo(0); !jumped) {
        fault = std::move(jumped).error();
        return false;
    }
    return OpenDecoder(threads, fault);
}

int MediaVideo::KeyFrameAtOrBefore(int position) const
{
    const MediaContainer& packets = packets_->Demuxer();
    return packets_->JumpsToKeyFrames() ? packets.KeyPositionAt(packets.KeyPacketFor(position)) : 0;
}

int MediaVideo::FrameCount() const { return packets_->Demuxer().FrameCount(); }

std::int64_t MediaVideo::FramesListed() const
{
    const MediaContainer& packets = packets_->Demuxer();
    return packets.PacketsListed() > packets.PacketsInFile() ? packets.PacketsListed() : 0;
}

std::int64_t MediaVideo::FramesInFile() const { return FramesListed() > 0 ? packets_->Demuxer().PacketsInFile() : 0; }

std::optional<int> MediaVideo::UnturnedDegrees() const { return Rotation().UnturnedDegrees(); }

const DisplayRotation& MediaVideo::Rotation() const { return *conversion_->Rotation(); }

bool MediaVideo::TimesInOrder() const { return packets_->Demuxer().Ordered(); }

bool MediaVideo::PacketsTellFrames()
{
    const MediaContainer& packets = packets_->Demuxer();
    // Every frame foreseen has its time: none lies before the first key frame, which the
    // decoder would not give.
    if (!packets.Ordered() || packets.Damaged() || packets.Timestamps().empty() ||
        packets.Timestamps().size() != static_cast<std::size_t>(packets.FrameCount()) ||
        KeyFramesOf(packets_->Parameters().codec_id) == KeyFrames::Unforeseen)
        return false;
    // The first two frames decoded are the first two foreseen: a stream of fields, each in a
    // packet of its own, gives a frame for two of them.
    const std::vector<std::int64_t>& foreseen = packets.Timestamps();
    for (std::size_t position = 0; position < std::min<std::size_t>(foreseen.size(), 2); ++position) {
        const AVFrame* frame = decoder_->FrameAt(static_cast<std::int64_t>(position));
        if (!frame || frame->pts != foreseen[position] || !packets.Ordered()) return false;
    }
    return true;
}

bool MediaVideo::KeyFrameAt(int position) const
{
    return KeyFramesOf(packets_->Parameters().codec_id) == KeyFrames::Every || packets_->Demuxer().KeyFrameAt(position);
}

std::int64_t MediaVideo::Duration() const
{
    const MediaContainer& packets = packets_->Demuxer();
    return packets.Ordered() ? endTime_ : NanosecondsBetween(0, packets.TimeOnView(), packets.Stream().time_base);
}

int MediaVideo::TimeGoesBackAt() const { return packets_->Demuxer().DisorderedAt(); }

bool MediaVideo::Ended() const { return decoder_->Ended(); }

int MediaVideo::PicturesLost() const { return decoder_->Failures(); }

int MediaVideo::LossCause() const { return decoder_->LastFailure(); }

void MediaVideo::Want(const WantedFrames& frames) { decoder_->Want(frames); }

PDECODEDFRAME MediaVideo::Decode(int position)
{
    const AVFrame* decoded = decoder_->FrameAt(position);
    if (!decoded) {
        const int cause =
            decoder_->Fault() != 0 && decoder_->Fault() != AVERROR_EOF ? decoder_->Fault() : decoder_->LastFailure();
        lastFault_ = FaultOf(VideoFault::Kind::FrameUnreadable, cause);
        return nullptr;
    }
    // The turn itself is the conversion's, on the thread that converts.
    if (!Rotation().None() && !Rotation().Takes(*decoded, lastFault_)) return nullptr;
    auto held = std::make_unique<DecodedFrameObject>(DecodedFrameObject{
        FramePtr(av_frame_alloc()), conversion_, DecodedFrameInfoOf(*decoded, decoder_->ShownAt().value_or(position))});
    if (!held->frame) {
        lastFault_ = FaultOf(VideoFault::Kind::NotEnoughMemory, AVERROR(ENOMEM));
        return nullptr;
    }
    if (const int result = av_frame_ref(held->frame.get(), decoded); result < 0) {
        lastFault_ = FaultOf(VideoFault::Kind::NotEnoughMemory, result);
        return nullptr;
    }
    return held.release();
}

}  // namespace avifile

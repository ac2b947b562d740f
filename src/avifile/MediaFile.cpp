#include "MediaFile.h"

#include "DibConverter.h"
#include "HeldFrame.h"
#include "MediaDecoder.h"
#include "MediaDemuxer.h"

#include <algorithm>

namespace avifile {
namespace {

constexpr int kMaxFrameSide = 16384;

// Damaged files make FFmpeg's demuxers and decoders complain at length; our callers learn of
// failures from our results.
void QuietFFmpeg() { av_log_set_level(AV_LOG_QUIET); }

}  // namespace

ContainerProbe ProbeContainer(const std::string& path) {
    QuietFFmpeg();
    ContainerProbe probe;
    AVFormatContext* opened = nullptr;
    if (const int result = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); result < 0) {
        probe.error = AVIErrorText(result);
        return probe;
    }
    const FormatContextPtr format(opened);
    probe.avi = std::string(format->iformat->name) == "avi";
    return probe;
}

std::unique_ptr<MediaVideo> MediaVideo::Open(const std::string& path, int threads, std::string& error) {
    QuietFFmpeg();
    std::unique_ptr<MediaVideo> video(new MediaVideo);
    video->demuxer_ = MediaDemuxer::Open(path, error);
    if (!video->demuxer_) return nullptr;
    video->decoder_ = MediaDecoder::Open(*video->demuxer_, threads, error);
    if (!video->decoder_) return nullptr;

    const AVCodecParameters& parameters = *video->demuxer_->Stream().codecpar;
    if (parameters.width <= 0 || parameters.height <= 0 || parameters.width > kMaxFrameSide ||
        parameters.height > kMaxFrameSide) {
        error = "its frame size " + std::to_string(parameters.width) + " × " + std::to_string(parameters.height) +
                " is not one of 1 to 16384 pixels a side";
        return nullptr;
    }
    const bool swapped = video->decoder_->Rotation().SwapsSize();
    video->format_ = swapped ? Dib24Format(parameters.height, parameters.width)
                             : Dib24Format(parameters.width, parameters.height);
    video->conversion_ = std::make_shared<HeldFrameConversion>(HeldFrameConversion{video->format_, {}});

    const std::vector<std::int64_t>& timestamps = video->demuxer_->Timestamps();
    const AVRational timeBase = video->demuxer_->Stream().time_base;
    const auto nanoseconds = [&](std::int64_t timestamp) {
        return av_rescale_q(timestamp - timestamps.front(), timeBase, AVRational{1, 1'000'000'000});
    };
    for (const std::int64_t timestamp : timestamps) video->times_.push_back(nanoseconds(timestamp));
    if (!timestamps.empty())
        video->endTime_ = std::max(nanoseconds(video->demuxer_->EndTimestamp()), video->times_.back() + 1);
    return video;
}

MediaVideo::~MediaVideo() = default;

int MediaVideo::FrameCount() const { return demuxer_->FrameCount(); }

PDECODEDFRAME MediaVideo::Decode(int position) {
    const AVFrame* decoded = decoder_->FrameAt(position);
    if (!decoded) return nullptr;
    auto held = std::make_unique<DecodedFrameObject>(DecodedFrameObject{FramePtr(av_frame_alloc()), conversion_});
    if (!held->frame || av_frame_ref(held->frame.get(), decoded) < 0) return nullptr;
    return held.release();
}

const std::string& MediaVideo::LastError() const { return decoder_->LastError(); }

}  // namespace avifile

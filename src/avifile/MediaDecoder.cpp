#include "MediaDecoder.h"

#include "Vfw.h"

namespace avifile {

std::unique_ptr<MediaDecoder> MediaDecoder::Open(MediaDemuxer& demuxer, int threads, std::string& error) {
    const AVStream& stream = demuxer.Stream();
    CodecContextPtr context(avcodec_alloc_context3(&demuxer.Codec()));
    if (!context) {
        error = "not enough memory";
        return nullptr;
    }
    if (const int result = avcodec_parameters_to_context(context.get(), stream.codecpar); result < 0) {
        error = "cannot open its decoder: " + AVIErrorText(result);
        return nullptr;
    }
    // As the ffmpeg command has it, so that frames carry the timestamps their packets had.
    context->pkt_timebase = stream.time_base;
    context->thread_count = threads;
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (const int result = avcodec_open2(context.get(), &demuxer.Codec(), nullptr); result < 0) {
        error = "cannot open its decoder: " + AVIErrorText(result);
        return nullptr;
    }
    std::unique_ptr<MediaDecoder> decoder(new MediaDecoder(demuxer, std::move(context)));
    if (!decoder->packet_ || !decoder->shown_ || !decoder->ahead_ || !decoder->turned_) {
        error = "not enough memory";
        return nullptr;
    }
    return decoder;
}

MediaDecoder::MediaDecoder(MediaDemuxer& demuxer, CodecContextPtr codec)
    : demuxer_(demuxer),
      codec_(std::move(codec)),
      packet_(av_packet_alloc()),
      rotation_(demuxer.Stream()),
      shown_(av_frame_alloc()),
      ahead_(av_frame_alloc()),
      turned_(av_frame_alloc()) {}

const AVFrame* MediaDecoder::FrameAt(int position) {
    if (position < 0 || position >= demuxer_.FrameCount()) return nullptr;
    if (WorthGoing(position)) GoTo(demuxer_.KeyPacketFor(position));
    const AVFrame* frame = DecodeUpTo(position);
    // A key frame whose first frame out already lies past position cannot give it: the stream's
    // start can, when the frame decodes at all.
    if (!frame && !shownAt_ && aheadAt_ && runStart_ > 0) {
        GoTo(0);
        frame = DecodeUpTo(position);
    }
    return frame ? Turned(*frame) : nullptr;
}

// Decoded frames pass one by one until the one at position; past it, that frame is missing.
const AVFrame* MediaDecoder::DecodeUpTo(int position) {
    for (;;) {
        if (shownAt_ == position) return shown_.get();
        if (!aheadAt_ && !DecodeNext()) return nullptr;
        if (*aheadAt_ > position) {
            if (lastError_.empty()) lastError_ = "no frame decodes at its place";
            return nullptr;
        }
        av_frame_unref(shown_.get());
        av_frame_move_ref(shown_.get(), ahead_.get());
        shownAt_ = aheadAt_;
        aheadAt_.reset();
    }
}

bool MediaDecoder::DecodeNext() {
    for (;;) {
        const int result = avcodec_receive_frame(codec_.get(), ahead_.get());
        if (result == 0) {
            aheadAt_ = PositionOf(*ahead_);
            return true;
        }
        if (result == AVERROR_EOF) return false;
        // A picture that failed to decode leaves its frame missing; the ones after it go on.
        if (result != AVERROR(EAGAIN)) lastError_ = AVIErrorText(result);
        if (!Feed()) return false;
    }
}

bool MediaDecoder::Feed() {
    if (draining_) return false;
    while (demuxer_.Read(*packet_)) {
        // An empty packet would tell the decoder that the stream ended.
        if (packet_->size == 0) {
            av_packet_unref(packet_.get());
            continue;
        }
        if (const int result = avcodec_send_packet(codec_.get(), packet_.get()); result < 0)
            lastError_ = AVIErrorText(result);
        av_packet_unref(packet_.get());
        return true;
    }
    if (!demuxer_.ReadError().empty()) lastError_ = demuxer_.ReadError();
    draining_ = true;
    // Told so, the decoder gives out the pictures it holds; when it cannot be told, nothing comes.
    if (const int result = avcodec_send_packet(codec_.get(), nullptr); result < 0) {
        lastError_ = AVIErrorText(result);
        return false;
    }
    return true;
}

// The position its timestamp names, as the ffmpeg command takes it (the best effort of the
// decoder); a frame whose timestamp no packet carries follows the one before. Positions only
// grow, whatever a damaged stream's timestamps say.
int MediaDecoder::PositionOf(const AVFrame& frame) {
    int position = lastOut_ + 1;
    if (const auto named = demuxer_.PositionOf(frame.best_effort_timestamp); named && *named > lastOut_)
        position = *named;
    lastOut_ = position;
    return position;
}

// Behind what was decoded already, or beyond a key frame that the packets read so far do not
// reach: going there is cheaper than decoding through. Frames without timestamps are only
// known by counting from the start.
bool MediaDecoder::WorthGoing(int position) const {
    const auto& reached = shownAt_ ? shownAt_ : aheadAt_;
    if (reached && position < *reached) return true;
    return demuxer_.Timed() && demuxer_.KeyPacketFor(position) > demuxer_.PacketsRead();
}

void MediaDecoder::GoTo(std::int64_t packet) {
    const std::int64_t from = demuxer_.Timed() ? packet : 0;
    // When even that fails the demuxer reads nothing more, and every frame comes out missing
    // for its cause.
    if (!demuxer_.GoToPacket(from) && !demuxer_.ReadError().empty()) lastError_ = demuxer_.ReadError();
    avcodec_flush_buffers(codec_.get());
    av_frame_unref(shown_.get());
    av_frame_unref(ahead_.get());
    shownAt_.reset();
    aheadAt_.reset();
    runStart_ = from;
    lastOut_ = -1;
    draining_ = false;
}

const AVFrame* MediaDecoder::Turned(const AVFrame& frame) {
    if (rotation_.None()) return &frame;
    return rotation_.Apply(frame, *turned_, lastError_) ? turned_.get() : nullptr;
}

}  // namespace avifile

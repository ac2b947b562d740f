#include "VideoDecoder.h"

#include <algorithm>

namespace avifile {
namespace {

// Decoders add edges around their pictures (MPEG-4 part 2 some 16 pixels a side) and align
// rows for their vector code; leave room for that, and no more. MPEG-4 part 2 also checks its
// edge-emulation block, 280 rows of one padded picture row each, against the same limit, which
// frames lower than 152 rows would not pass.
std::int64_t PaddedPixels(int width, int height) {
    constexpr std::int64_t kEdge = 64;
    constexpr std::int64_t kEdgeEmulationRows = 280;
    return (width + 2 * kEdge + 63) / 64 * 64 * std::max(height + 2 * kEdge, kEdgeEmulationRows);
}

std::unique_ptr<VideoDecoder> Refused(int& fault, int code) {
    fault = code;
    return nullptr;
}

}  // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::Open(Demuxer& demuxer, std::int64_t firstTimestamp, int maxWidth,
                                                 int maxHeight, int threads, int& fault) {
    const AVCodecParameters& parameters = demuxer.Parameters();
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    if (!codec) return Refused(fault, AVERROR_DECODER_NOT_FOUND);
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) return Refused(fault, AVERROR(ENOMEM));
    if (const int result = avcodec_parameters_to_context(context.get(), &parameters); result < 0)
        return Refused(fault, result);
    context->thread_count = threads;
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    context->max_pixels = PaddedPixels(maxWidth, maxHeight);
    if (const int result = avcodec_open2(context.get(), codec, nullptr); result < 0) return Refused(fault, result);

    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder(demuxer, std::move(context), firstTimestamp));
    if (!decoder->packet_ || !decoder->shown_ || !decoder->ahead_) return Refused(fault, AVERROR(ENOMEM));
    fault = 0;
    decoder->LearnDecoderDelay();
    return decoder;
}

VideoDecoder::VideoDecoder(Demuxer& demuxer, CodecContextPtr codec, std::int64_t firstTimestamp)
    : demuxer_(demuxer),
      codec_(std::move(codec)),
      packet_(av_packet_alloc()),
      firstTimestamp_(firstTimestamp),
      shown_(av_frame_alloc()),
      ahead_(av_frame_alloc()) {}

// The first frame from the stream's start is the first packet's picture; how many packets were
// fed after it, up to the one its timestamp names, is the decoder's delay, the same for every
// frame after it (PositionOf counts them). The frame stays ahead, so asking for it next costs
// nothing. Without a timestamp on that frame there is nothing to count: frames then follow
// one another.
void VideoDecoder::LearnDecoderDelay() {
    DecodeNext();
    if (!delay_) delay_ = 0;
}

const AVFrame* VideoDecoder::FrameAt(std::int64_t position) {
    fault_ = 0;
    const auto chunk = demuxer_.PictureChunkFor(firstTimestamp_ + position);
    if (!chunk) return nullptr;
    const std::int64_t wanted = *chunk - firstTimestamp_;
    if (WorthSeeking(wanted)) Seek(wanted);
    std::optional<std::int64_t> landed;
    for (;;) {
        if (const AVFrame* frame = DecodeUpTo(wanted)) return frame;
        // Pictures shown before their key frame need the key frame before it: when decoding
        // from where the seek landed began past wanted, go back one key frame, as long as
        // that gets us further back.
        const bool startedPast = !shownAt_ && aheadAt_ && runStart_ && *runStart_ > 0 && (!landed || *runStart_ < *landed);
        if (!startedPast) return nullptr;
        landed = runStart_;
        Seek(*landed - 1);
    }
}

// Decoded frames pass one by one until the one at position; past it, that frame is missing.
const AVFrame* VideoDecoder::DecodeUpTo(std::int64_t position) {
    for (;;) {
        if (shownAt_ == position) return shown_.get();
        if (!aheadAt_ && !DecodeNext()) return nullptr;
        if (*aheadAt_ > position) return nullptr;
        av_frame_unref(shown_.get());
        av_frame_move_ref(shown_.get(), ahead_.get());
        shownAt_ = aheadAt_;
        aheadAt_.reset();
    }
}

bool VideoDecoder::DecodeNext() {
    for (;;) {
        const int result = avcodec_receive_frame(codec_.get(), ahead_.get());
        if (result == 0) {
            aheadAt_ = PositionOf(*ahead_);
            return true;
        }
        if (result == AVERROR_EOF) return false;
        // The decoder wants more input, or a picture failed to decode and its frame stays missing.
        if (result != AVERROR(EAGAIN)) Note(result);
        if (!Feed()) return false;
    }
}

bool VideoDecoder::Feed() {
    if (draining_) return false;
    while (demuxer_.Read(*packet_)) {
        // An empty packet would tell the decoder that the stream ended.
        if (packet_->size == 0) {
            av_packet_unref(packet_.get());
            continue;
        }
        lastFed_ = packet_->dts == AV_NOPTS_VALUE ? lastFed_ + 1 : packet_->dts - firstTimestamp_;
        // A packet the decoder refuses leaves its own frame missing; the ones after it go on. The
        // run starts with the first packet taken: a refused first one would otherwise shift the
        // decoder's delay, and with it every frame's position, by one.
        const int result = avcodec_send_packet(codec_.get(), packet_.get());
        if (result < 0) Note(result);
        const bool taken = result >= 0;
        if (!runStart_ && taken) runStart_ = lastFed_;
        if (runStart_) unplaced_.push_back(lastFed_);
        av_packet_unref(packet_.get());
        return true;
    }
    Note(demuxer_.Fault());
    draining_ = true;
    // Told so, the decoder gives out the pictures it holds; when it cannot be told, nothing comes.
    if (const int result = avcodec_send_packet(codec_.get(), nullptr); result < 0) {
        Note(result);
        return false;
    }
    return true;
}

// A frame is the picture of the packet fed delay_ packets before the one its timestamp names,
// however many empty chunks lie between them. Frames drained at the stream's end carry no
// timestamp: they are the pictures of the packets left, in the order fed. Positions only grow,
// whatever a damaged stream's timestamps say.
std::int64_t VideoDecoder::PositionOf(const AVFrame& frame) {
    auto picture = unplaced_.begin();
    if (frame.pkt_dts != AV_NOPTS_VALUE) {
        const auto fedWith = std::find(unplaced_.begin(), unplaced_.end(), frame.pkt_dts - firstTimestamp_);
        if (fedWith != unplaced_.end()) {
            const std::ptrdiff_t fedBefore = fedWith - unplaced_.begin();
            if (!delay_) delay_ = fedBefore;
            picture = fedWith - std::min(*delay_, fedBefore);
        }
    }
    std::int64_t position = lastOut_ + 1;
    if (picture != unplaced_.end()) {
        position = std::max(position, *picture);
        // The packets before it whose pictures never came out stay missing.
        unplaced_.erase(unplaced_.begin(), picture + 1);
    }
    lastOut_ = position;
    return position;
}

// Behind what was decoded already, or beyond a key frame that the packets read so far do not
// reach: seeking there is cheaper than decoding through.
bool VideoDecoder::WorthSeeking(std::int64_t position) const {
    const auto& reached = shownAt_ ? shownAt_ : aheadAt_;
    if (reached && position < *reached) return true;
    const auto key = demuxer_.KeyFrameAtOrBefore(firstTimestamp_ + position);
    return key && *key - firstTimestamp_ > lastFed_ + 1;
}

void VideoDecoder::Seek(std::int64_t position) {
    // When even that fails the demuxer reads nothing more, and every frame comes out missing
    // for its cause.
    if (!demuxer_.SeekToKeyFrame(firstTimestamp_ + position)) Note(demuxer_.Fault());
    avcodec_flush_buffers(codec_.get());
    av_frame_unref(shown_.get());
    av_frame_unref(ahead_.get());
    shownAt_.reset();
    aheadAt_.reset();
    runStart_.reset();
    lastFed_ = lastOut_ = -1;
    draining_ = false;
    unplaced_.clear();
}

// The end of the file often follows from a failure before it, which then says more.
void VideoDecoder::Note(int fault) {
    if (fault_ == 0 || (fault_ == AVERROR_EOF && fault != 0)) fault_ = fault;
}

}  // namespace avifile

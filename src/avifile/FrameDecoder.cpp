#include "FrameDecoder.h"

#include "DecoderComplaints.h"

#include <algorithm>

namespace avifile {

// Enough frames to have shown pictures out of their decoding order, as B-frames come out.
constexpr int kAgreedBeforePassing = 8;

// Decoders add edges around their pictures (MPEG-4 part 2 some 16 pixels a side) and align
// rows for their vector code; leave room for that, and no more. MPEG-4 part 2 also checks its
// edge-emulation block, 280 rows of one padded picture row each, against the same limit, which
// frames lower than 152 rows would not pass.
std::int64_t FrameDecoder::MaxPixelsFor(int width, int height)
{
    constexpr std::int64_t kEdge = 64;
    constexpr std::int64_t kEdgeEmulationRows = 280;
    return (width + 2 * kEdge + 63) / 64 * 64 * std::max<std::int64_t>(height + 2 * kEdge, kEdgeEmulationRows);
}

// A context for the stream's codec, opened.
Expected<CodecContextPtr> FrameDecoder::OpenCodec(const PacketSource& source, int threads, std::int64_t maxPixels,
                                                  std::atomic<bool>& complained)
{
    using Kind = VideoFault::Kind;
    const AVCodecParameters& parameters = source.Parameters();
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    if (!codec) return FaultOf(Kind::NoDecoder, AVERROR_DECODER_NOT_FOUND);
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) return FaultOf(Kind::NotEnoughMemory, AVERROR(ENOMEM));
    if (const int result = avcodec_parameters_to_context(context.get(), &parameters); result < 0)
        return FaultOf(Kind::CannotOpenDecoder, result);
    // As the ffmpeg command has it, so that frames carry the timestamps their packets had.
    context->pkt_timebase = source.TimeBase();
    context->thread_count = threads;
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (maxPixels > 0) context->max_pixels = maxPixels;
    // Before the open, which copies the context for each frame thread.
    HearComplaints(*context, complained);
    if (const int result = avcodec_open2(context.get(), codec, nullptr); result < 0)
        return FaultOf(Kind::CannotOpenDecoder, result);
    return context;
}

Expected<std::unique_ptr<FrameDecoder>> FrameDecoder::Open(PacketSource& source, int threads, std::int64_t maxPixels)
{
    std::unique_ptr<FrameDecoder> decoder(new FrameDecoder(source, maxPixels));
    auto codec = OpenCodec(source, source.Damaged() ? 1 : threads, maxPixels, decoder->complained_);
    if (!codec) return std::move(codec).error();
    decoder->codec_ = std::move(*codec);
    if (!decoder->packet_ || !decoder->shown_ || !decoder->received_)
        return FaultOf(VideoFault::Kind::NotEnoughMemory, AVERROR(ENOMEM));
    // The first frame from the stream's start tells the source how its frames come out.
    decoder->DecodeNext();
    return decoder;
}

std::optional<std::pair<int, int>> FrameDecoder::FirstFrameSize(PacketSource& source, std::int64_t maxPixels)
{
    std::optional<std::pair<int, int>> size;
    // The first frame out, wherever it belongs: damage may leave the stream's first without one.
    if (const auto decoder = Open(source, 1, maxPixels); decoder && !(*decoder)->ahead_.empty()) {
        const AVFrame& first = *(*decoder)->ahead_.front().frame;
        size = std::make_pair(first.width, first.height);
    }
    // A failed jump's cause comes again with the first read.
    static_cast<void>(source.JumpTo(0));
    return size;
}

FrameDecoder::FrameDecoder(PacketSource& source, std::int64_t maxPixels)
    : source_(source),
      maxPixels_(maxPixels),
      packet_(av_packet_alloc()),
      shown_(av_frame_alloc()),
      received_(av_frame_alloc()),
      damaged_(source.Damaged()),
      passing_(!damaged_)
{ }

const AVFrame* FrameDecoder::FrameAt(std::int64_t position)
{
    fault_ = 0;
    ended_ = false;
    const auto picture = source_.PictureFor(position);
    if (!picture) return nullptr;
    const std::int64_t wanted = *picture;
    asked_ = wanted;
    // The picture decoded already is never worth decoding again.
    const bool inHand = shownAt_ == wanted || std::any_of(ahead_.begin(), ahead_.end(),
                                                          [&](const Ahead& frame) { return frame.position == wanted; });
    if (!inHand && source_.WorthJumping(wanted, Reached())) Jump(wanted);
    std::optional<std::int64_t> landed;
    for (;;) {
        if (const AVFrame* frame = DecodeUpTo(wanted)) return frame;
        if (MustDecodeAgain()) {
            DecodeAgain(wanted);
            continue;
        }
        // A key frame that decodes to nothing on its own, nor anything after it (an MPEG-2
        // stream whose sequence header comes only at its start), is reached as damage is: from
        // the stream's start.
        const auto start = source_.RunStart();
        if (!shownAt_ && ahead_.empty() && drained_ && start && *start > 0) {
            MeetDamage();
            if (MustDecodeAgain()) continue;
        }
        // Pictures shown before their key frame need the key frame before it: when the frames
        // decoded since the jump began past wanted, go back one key frame, as long as that
        // gets us further back.
        const bool startedPast = !shownAt_ && !ahead_.empty() && start && *start > 0 && (!landed || *start < *landed);
        if (!startedPast) break;
        landed = start;
        Jump(*landed - 1);
    }
    if (RepeatsTheOneBefore(wanted)) return shown_.get();
    ended_ = drained_ && ahead_.empty();
    return nullptr;
}

// Decoded frames pass one by one until the one at position; past it, that frame is missing.
const AVFrame* FrameDecoder::DecodeUpTo(std::int64_t position)
{
    for (;;) {
        if (shownAt_ == position) return shown_.get();
        if (!NextSettled() || MustDecodeAgain() || ahead_.front().position > position) return nullptr;
        av_frame_unref(shown_.get());
        av_frame_move_ref(shown_.get(), ahead_.front().frame.get());
        shownAt_ = ahead_.front().position;
        ahead_.pop_front();
    }
}

// The next frame out, decoding on until no picture it may lean on can still turn out damaged;
// false when none comes.
bool FrameDecoder::NextSettled()
{
    while (!MustDecodeAgain() && (ahead_.empty() || !Settled(ahead_.front())))
        if (!DecodeNext()) break;
    return !ahead_.empty();
}

// A decoder that keeps pictures back for their order gives those shown before a reference
// picture but decoded after it, leaning on it, before that picture itself, which alone says that
// it was concealed: a frame is given once every packet fed before its own has given its picture.
// Where none is damaged, the frames' threads gave each the picture one thread gives.
bool FrameDecoder::Settled(const Ahead& frame) const
{
    if (damaged_ || codec_->has_b_frames == 0 || !frame.fed) return true;
    return unseen_.empty() || unseen_.front().fed > *frame.fed;
}

// A packet the decoder took without complaint and without a picture of its own (a screen
// capture's "nothing changed") leaves the picture before it on view.
bool FrameDecoder::RepeatsTheOneBefore(std::int64_t position) const
{
    const bool failed = fault_ != 0 && fault_ != AVERROR_EOF;
    return !failed && shownAt_ && *shownAt_ < position && source_.TookWithoutPicture(position, drained_);
}

bool FrameDecoder::DecodeNext()
{
    // Far more than a decoder's threads hold pictures: a decoder failing for ever ends here.
    constexpr int kMostFailuresWhileDraining = 1024;
    int failedWhileDraining = 0;
    for (;;) {
        const int result = avcodec_receive_frame(codec_.get(), received_.get());
        if (result == 0) {
            // Concealed where it was damaged, or leaning on a picture that was.
            if (received_->decode_error_flags != 0 || (received_->flags & AV_FRAME_FLAG_CORRUPT) ||
                complained_.exchange(false, std::memory_order_relaxed))
                MeetDamage();
            FramePtr frame(av_frame_alloc());
            if (!frame) {
                Note(AVERROR(ENOMEM));
                av_frame_unref(received_.get());
                return false;
            }
            av_frame_move_ref(frame.get(), received_.get());
            const std::int64_t position =
                LearntFrom(source_.Place(*frame, {codec_->has_b_frames, passedInRun_, misplaced_}));
            const auto fed = Seen(frame->pts);
            ahead_.push_back({std::move(frame), position, fed});
            return true;
        }
        if (result == AVERROR_EOF) {
            drained_ = true;
            return false;
        }
        // The decoder wants more input, or a picture failed to decode and its frame stays missing.
        // Told the stream ended, the decoder still gives the pictures it holds after a failed one.
        if (result != AVERROR(EAGAIN)) {
            Note(result);
            if (draining_ && ++failedWhileDraining < kMostFailuresWhileDraining) continue;
        }
        if (!Feed()) return false;
    }
}

bool FrameDecoder::Feed()
{
    if (draining_) return false;
    Expected<void> read;
    while ((read = source_.Read(*packet_))) {
        // An empty packet would tell the decoder that the stream ended.
        if (packet_->size == 0) {
            av_packet_unref(packet_.get());
            continue;
        }
        // A transport stream that lost packets marks the one they belonged to.
        if (packet_->flags & AV_PKT_FLAG_CORRUPT) MeetDamage();
        // The decoder reads the field for each packet as it is sent, on whichever thread decodes it.
        const auto needless = NeedlessPicture(*packet_);
        codec_->skip_frame = needless ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        // A packet the decoder refuses leaves its own frame missing; the ones after it go on.
        const int result = avcodec_send_packet(codec_.get(), packet_.get());
        orderLost_ = !source_.Fed(*packet_, result >= 0) || orderLost_;
        if (result >= 0 && !needless) Awaited(packet_->pts);
        if (needless) {
            source_.MayPass(*needless);
            passedInRun_ = true;
        }
        av_packet_unref(packet_.get());
        if (result >= 0) return !NothingMoreNeeded() || Drain();
        Note(result);
    }
    Note(read.error().ffmpeg);
    return Drain();
}

// Told the stream ended, the decoder gives out the pictures it holds; when it cannot be told,
// nothing comes.
bool FrameDecoder::Drain()
{
    draining_ = true;
    if (const int result = avcodec_send_packet(codec_.get(), nullptr); result < 0) {
        Note(result);
        return false;
    }
    return true;
}

// The frame asked for is the key frame the run started at, shown first, and the next one wanted
// lies past a jump: the decoder, told the stream ends there, gives it at once, not after the
// pictures it would hold back for their order (two more decoded for nothing at x264's defaults).
bool FrameDecoder::NothingMoreNeeded() const
{
    if (!wanted_ || !asked_ || !source_.RunShowsFirst(*asked_)) return false;
    const std::int64_t next = *asked_ < wanted_->first
                                  ? wanted_->first
                                  : wanted_->first + ((*asked_ - wanted_->first) / wanted_->every + 1) * wanted_->every;
    if (next > wanted_->last) return true;
    const auto picture = source_.PictureFor(next);
    return picture && source_.WorthJumping(*picture, asked_);
}

// The position of the packet's picture where no frame asked for from here on is that one, so
// that the decoder may leave it undecoded if no other picture refers to it (a B-frame that is
// no reference): the packets must name it, and the frames out since the jump must have come
// where the packets named them, enough of them to have shown pictures out of their order.
std::optional<std::int64_t> FrameDecoder::NeedlessPicture(const AVPacket& packet) const
{
    if (!passing_ || !wanted_ || !asked_ || disagreed_ || agreed_ < kAgreedBeforePassing) return std::nullopt;
    const auto position = source_.PictureIn(packet);
    if (!position || *position == *asked_ || (*position > *asked_ && wanted_->Has(*position))) return std::nullopt;
    return position;
}

// A picture left undecoded might have come out as more than one frame, or none: a frame whose
// name the positions passed over do not explain leaves the frames' positions in doubt. Damage
// met where decoding since the last jump went otherwise than one thread from the stream's start
// does leaves the pictures in doubt too.
bool FrameDecoder::MustDecodeAgain() const { return (passedInRun_ && (misplaced_ || orderLost_)) || redoDamaged_; }

// Before any picture is passed, each frame out tells whether the packets name the frames.
std::int64_t FrameDecoder::LearntFrom(const Placed& placed)
{
    if (!passedInRun_) {
        const bool agrees = placed.named == placed.position;
        agreed_ += agrees;
        disagreed_ = disagreed_ || !agrees;
    }
    misplaced_ = misplaced_ || placed.misplaced;
    return placed.position;
}

// The run decoded again from where it started, every picture this time and from now on, so that
// its frames fall where decoding them all puts them; its failures count once. After damage, on
// one thread: frame threads conceal damage each their own way, from one run to the next.
void FrameDecoder::DecodeAgain(std::int64_t position)
{
    passing_ = false;
    failures_ = failuresBeforeRun_;
    if (redoDamaged_ && codec_->thread_count != 1) {
        if (auto single = OpenCodec(source_, 1, maxPixels_, complained_))
            codec_ = std::move(*single);
        else
            Note(single.error().ffmpeg);
    }
    redoDamaged_ = false;
    Jump(source_.RunStart().value_or(position));
}

// The pictures of a damaged stream are those one decoder thread gives, decoding every one from
// the stream's start: only then does each position hold one picture, whichever frames are asked
// for, on any machine. What was decoded otherwise since the last jump is decoded again so.
void FrameDecoder::MeetDamage()
{
    if (damaged_ || !source_.DamageMet()) return;
    damaged_ = true;
    redoDamaged_ = codec_->thread_count != 1 || passedInRun_ || source_.RunStart().value_or(0) > 0;
}

// A packet whose picture may lean on the pictures of packets fed before it, or be leant on.
// Those whose picture never comes out (a hidden reference frame, a packed B-frame's empty
// packet) hold no frame back for longer than the decoder's threads and the most pictures a
// codec keeps for their order take.
void FrameDecoder::Awaited(std::int64_t pts)
{
    constexpr std::uint64_t kMostKeptForOrder = 16;
    const std::uint64_t fed = fedCount_++;
    if (pts != AV_NOPTS_VALUE) unseen_.push_back({pts, fed});
    const std::uint64_t inFlight = static_cast<std::uint64_t>(std::max(codec_->thread_count, 1)) + kMostKeptForOrder;
    while (!unseen_.empty() && unseen_.front().fed + inFlight < fed) unseen_.pop_front();
}

// The count of the packet whose picture this is, found by its timestamp; nullopt where no packet
// awaited carries it.
std::optional<std::uint64_t> FrameDecoder::Seen(std::int64_t pts)
{
    if (pts == AV_NOPTS_VALUE) return std::nullopt;
    const auto packet =
        std::find_if(unseen_.begin(), unseen_.end(), [pts](const Unseen& unseen) { return unseen.pts == pts; });
    if (packet == unseen_.end()) return std::nullopt;
    const std::uint64_t fed = packet->fed;
    unseen_.erase(packet);
    return fed;
}

std::optional<std::int64_t> FrameDecoder::Reached() const
{
    if (shownAt_ || ahead_.empty()) return shownAt_;
    return ahead_.front().position;
}

void FrameDecoder::Jump(std::int64_t position)
{
    // When even that fails the source reads nothing more, and every frame comes out missing
    // for its cause.
    if (const auto jumped = source_.JumpTo(position); !jumped) Note(jumped.error().ffmpeg);
    avcodec_flush_buffers(codec_.get());
    av_frame_unref(shown_.get());
    ahead_.clear();
    unseen_.clear();
    shownAt_.reset();
    draining_ = drained_ = false;
    passedInRun_ = misplaced_ = orderLost_ = disagreed_ = false;
    agreed_ = 0;
    failuresBeforeRun_ = failures_;
}

// The end of the file often follows from a failure before it, which then says more.
void FrameDecoder::Note(int fault)
{
    if (fault != 0 && fault != AVERROR_EOF) {
        ++failures_;
        lastFailure_ = fault;
        MeetDamage();
    }
    if (fault_ == 0 || (fault_ == AVERROR_EOF && fault != 0)) fault_ = fault;
}

}  // namespace avifile

#include "PictureOrder.h"

#include <algorithm>
#include <climits>

namespace avifile {
namespace {

constexpr int kSliceNal = 1;
constexpr int kIdrSliceNal = 5;

// The NAL header of the packet's first slice, in the byte stream's form (start codes before
// each NAL unit), as AVI files carry H.264; nullopt without one.
std::optional<std::uint8_t> FirstSliceHeader(const std::uint8_t* data, int size)
{
    for (int i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        const std::uint8_t header = data[i + 3];
        const int type = header & 0x1F;
        if (type == kSliceNal || type == kIdrSliceNal) return header;
        i += 3;
    }
    return std::nullopt;
}

ParserPtr H264Parser()
{
    ParserPtr parser(av_parser_init(AV_CODEC_ID_H264));
    // Each packet holds one picture whole: the parser reads it, and keeps nothing back.
    if (parser) parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    return parser;
}

}  // namespace

// Only the byte stream's form: an 'avcC' record (its first byte 1) means NAL units led by their
// lengths, which the scan for slices does not read.
std::unique_ptr<PictureOrder> PictureOrder::For(const AVCodecParameters& parameters)
{
    if (parameters.codec_id != AV_CODEC_ID_H264) return nullptr;
    if (parameters.extradata_size > 0 && parameters.extradata[0] == 1) return nullptr;
    ParserPtr parser = H264Parser();
    CodecContextPtr context(avcodec_alloc_context3(nullptr));
    if (!parser || !context || avcodec_parameters_to_context(context.get(), &parameters) < 0) return nullptr;
    return std::unique_ptr<PictureOrder>(new PictureOrder(std::move(parser), std::move(context)));
}

PictureOrder::PictureOrder(ParserPtr parser, CodecContextPtr context)
    : parser_(std::move(parser)), context_(std::move(context))
{ }

// A parser afresh, which reads the stream's extradata again: the order counts it derives from the
// pictures before lie on the other side of the jump.
void PictureOrder::Restart()
{
    parser_ = H264Parser();
    read_.reset();
    period_ = 0;
    fed_.clear();
    settled_ = 0;
    lastGiven_.reset();
    lost_ = false;
    startedAtIdr_ = false;
}

void PictureOrder::Read(const AVPacket& packet, std::int64_t position)
{
    read_.reset();
    if (!parser_ || packet.size <= 0) return;
    const auto slice = FirstSliceHeader(packet.data, packet.size);
    if (!slice) return;
    // The parser leaves the number as it was where the slice header does not parse.
    parser_->output_picture_number = INT_MIN;
    std::uint8_t* parsed = nullptr;
    int parsedSize = 0;
    av_parser_parse2(parser_.get(), context_.get(), &parsed, &parsedSize, packet.data, packet.size, packet.pts,
                     packet.dts, packet.pos);
    if (parsedSize <= 0 || parser_->output_picture_number == INT_MIN) return;
    Picture picture{position};
    picture.idr = (*slice & 0x1F) == kIdrSliceNal;
    picture.period = period_ + (picture.idr ? 1 : 0);
    picture.count = parser_->output_picture_number;
    picture.reference = (*slice >> 5 & 3) != 0;
    read_ = picture;
}

std::optional<std::int64_t> PictureOrder::PositionOfRead() const
{
    if (lost_ || !read_) return std::nullopt;
    return PositionOfRank(Rank(*read_), &*read_);
}

void PictureOrder::Fed()
{
    if (!read_) {
        lost_ = true;
        return;
    }
    const Picture picture = *read_;
    read_.reset();
    if (fed_.empty() && settled_ == 0) startedAtIdr_ = picture.idr;
    period_ = picture.period;
    const bool showsBefore =
        (lastGiven_ && picture.Before(*lastGiven_)) ||
        std::any_of(fed_.begin(), fed_.end(), [&](const Picture& p) { return p.Skipped() && picture.Before(p); });
    lost_ = lost_ || showsBefore;
    fed_.push_back(picture);
}

void PictureOrder::PassLast()
{
    if (!lost_ && !fed_.empty()) fed_.back().passable = true;
}

std::optional<std::int64_t> PictureOrder::Next(const AVFrame& frame)
{
    if (lost_) return std::nullopt;
    auto next = fed_.end();
    for (auto p = fed_.begin(); p != fed_.end(); ++p)
        if (!p->given && !p->Skipped() && (next == fed_.end() || p->Before(*next))) next = p;
    const auto position = next == fed_.end() ? std::nullopt : PositionOfRank(Rank(*next), nullptr);
    if (!position || (next->idr && !frame.key_frame)) {
        lost_ = true;
        return std::nullopt;
    }
    next->given = true;
    lastGiven_ = *next;
    Settle();
    return position;
}

// Pictures settled show before every one in fed_ and every one to come.
std::int64_t PictureOrder::Rank(const Picture& picture) const
{
    return settled_ + std::count_if(fed_.begin(), fed_.end(), [&](const Picture& p) { return p.Before(picture); });
}

// The k-th shown takes the k-th chunk fed; last, where given, is fed next, after the others.
std::optional<std::int64_t> PictureOrder::PositionOfRank(std::int64_t rank, const Picture* last) const
{
    const std::int64_t index = rank - settled_;
    if (index < 0) return std::nullopt;
    if (index < static_cast<std::int64_t>(fed_.size())) return fed_[static_cast<std::size_t>(index)].position;
    if (last && index == static_cast<std::int64_t>(fed_.size())) return last->position;
    return std::nullopt;
}

void PictureOrder::Settle()
{
    while (!fed_.empty()) {
        const Picture& first = fed_.front();
        if (!(first.given || first.Skipped()) || lastGiven_->Before(first)) break;
        fed_.pop_front();
        ++settled_;
    }
}

}  // namespace avifile

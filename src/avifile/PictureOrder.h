#pragma once
// The order an AVI file's H.264 pictures are shown in, known before they are decoded: FFmpeg's
// parser reads each picture's order count from its slice header, which starts again at each IDR
// picture, and the slice's NAL header says whether other pictures may refer to it. The chunks
// carry no time of their own to show it; the k-th picture shown since a run started takes the
// position of the k-th chunk fed since then.
#include "FFmpegHandles.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace avifile {

class PictureOrder {
public:
    // Null for streams of other codecs.
    static std::unique_ptr<PictureOrder> For(const AVCodecParameters& parameters);

    // A run of packets starts afresh, after a jump.
    void Restart();
    // The packet read next, of the chunk at position, before it is fed.
    void Read(const AVPacket& packet, std::int64_t position);
    // Where the picture of the packet read last is shown, as far as the pictures fed before it
    // tell; nullopt where they do not, or its header did not parse.
    std::optional<std::int64_t> PositionOfRead() const;
    // The packet read last went to the decoder.
    void Fed();
    // The picture fed last went free to be left undecoded.
    void PassLast();
    // The position of the frame the decoder gives next: the first shown of the pictures fed and
    // not given yet that it decodes (a picture passed that no other refers to never comes out).
    // Nullopt where the order cannot tell.
    std::optional<std::int64_t> Next(const AVFrame& frame);
    // Since the run started, a picture came whose place the order cannot tell, or that shows
    // before one given already or passed: positions found for pictures passed may be wrong.
    bool Lost() const { return lost_; }
    // The first picture fed since the run started is an IDR picture, which no picture after it
    // shows before.
    bool StartedAtIdr() const { return startedAtIdr_; }

private:
    struct Picture {
        std::int64_t position;  // of its chunk
        std::int64_t period = 0;  // the IDR pictures fed before it since the run started, itself included
        int count = 0;  // its order count within the period
        bool idr = false;
        bool reference = true;
        bool passable = false;
        bool given = false;

        bool Before(const Picture& other) const
        {
            return period < other.period || (period == other.period && count < other.count);
        }
        bool Skipped() const { return passable && !reference; }
    };

    PictureOrder(ParserPtr parser, CodecContextPtr context);
    std::int64_t Rank(const Picture& picture) const;
    std::optional<std::int64_t> PositionOfRank(std::int64_t rank, const Picture* last) const;
    void Settle();

    ParserPtr parser_;
    CodecContextPtr context_;  // the parser's, holding the stream's extradata
    std::optional<Picture> read_;  // nullopt where its header did not parse
    std::int64_t period_ = 0;
    // The pictures fed since the run started, in the order fed, less those settled already:
    // given or passed, and shown before the last one given, and so before every one to come.
    std::deque<Picture> fed_;
    std::int64_t settled_ = 0;
    std::optional<Picture> lastGiven_;
    bool lost_ = false;
    bool startedAtIdr_ = false;
};

}  // namespace avifile

// What every kind of container gives the decoder the same way: the stream's packets in file
// order, its end said as the end, and a way back to a key frame or to the start that reads on
// with the very packets a reader from the start would have met there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AviContainer.h"
#include "ContainerFile.h"
#include "MediaContainer.h"
#include "VideoFixtures.h"

using namespace avifile;

namespace {

constexpr std::size_t kFrames = 30;
constexpr int kKeyInterval = 10;

struct Kind {
    avitest::MadeVideo video;
    std::function<Expected<std::unique_ptr<Container>>(std::unique_ptr<ContainerFile>)> over;
};
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.video.name; }

Expected<std::unique_ptr<Container>> AsAvi(std::unique_ptr<ContainerFile> file)
{
    auto opened = AviContainer::Over(std::move(file), 0);
    if (!opened) return std::move(opened).error();
    return std::unique_ptr<Container>(std::move(*opened));
}

Expected<std::unique_ptr<Container>> AsOther(std::unique_ptr<ContainerFile> file)
{
    auto opened = MediaContainer::Over(std::move(file));
    if (!opened) return std::move(opened).error();
    return std::unique_ptr<Container>(std::move(*opened));
}

std::string Source()
{
    return avitest::TestSource(64, 48) + " -frames:v " + std::to_string(kFrames) + " -g " +
           std::to_string(kKeyInterval);
}

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds{
        {{"Mpeg4Avi", "mpeg4.avi", Source() + " -c:v mpeg4"}, AsAvi},
        {{"H264Mp4", "h264.mp4", Source() + " -c:v libx264 -bf 2"}, AsOther},
        // No index: the way back is a read from the start.
        {{"H264TransportStream", "h264.ts", Source() + " -c:v libx264 -bf 2"}, AsOther},
        {{"Vp9Matroska", "vp9.mkv", Source() + " -c:v libvpx-vp9 -deadline realtime"}, AsOther},
    };
    return kinds;
}

std::string Made(const Kind& kind)
{
    std::vector<avitest::MadeVideo> videos;
    for (const Kind& each : Kinds()) videos.push_back(each.video);
    return avitest::MadeVideosFolder("one container interface", videos) + "/" + kind.video.video;
}

struct Packet {
    std::int64_t pts;
    std::int64_t dts;
    bool key;
    std::vector<std::uint8_t> data;
    bool operator==(const Packet&) const = default;
};

// Every packet Read gives until it fails, and its fault.
std::vector<Packet> ReadOn(Container& container, VideoFault& end, std::size_t most = SIZE_MAX)
{
    std::vector<Packet> read;
    const PacketPtr packet(av_packet_alloc());
    while (read.size() < most) {
        if (auto got = container.Read(*packet); !got) {
            end = got.error();
            break;
        }
        read.push_back({packet->pts, packet->dts, (packet->flags & AV_PKT_FLAG_KEY) != 0,
                        packet->data ? std::vector<std::uint8_t>(packet->data, packet->data + packet->size)
                                     : std::vector<std::uint8_t>{}});
        av_packet_unref(packet.get());
    }
    return read;
}

class ContainerKinds : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        auto file = ContainerFile::Find(Made(GetParam()));
        ASSERT_TRUE(file);
        auto opened = GetParam().over(std::move(*file));
        ASSERT_TRUE(opened) << static_cast<int>(opened.error().kind);
        container_ = std::move(*opened);
        whole_ = ReadOn(*container_, end_);
    }

    // Where the packets read from the start hold these, from the first on.
    std::size_t Found(const std::vector<Packet>& packets) const
    {
        for (std::size_t at = 0; at + packets.size() <= whole_.size(); ++at)
            if (std::equal(packets.begin(), packets.end(), whole_.begin() + static_cast<std::ptrdiff_t>(at))) return at;
        return SIZE_MAX;
    }

    std::unique_ptr<Container> container_;
    std::vector<Packet> whole_;
    VideoFault end_;
};

TEST_P(ContainerKinds, TheEndIsSaidAsTheEnd)
{
    ASSERT_EQ(whole_.size(), kFrames);
    EXPECT_EQ(end_.kind, VideoFault::Kind::FrameUnreadable);
    EXPECT_EQ(end_.ffmpeg, AVERROR_EOF);
    // Read on past the end, it says so again.
    VideoFault again;
    EXPECT_TRUE(ReadOn(*container_, again).empty());
    EXPECT_EQ(again.ffmpeg, AVERROR_EOF);
}

TEST_P(ContainerKinds, RestartGivesTheStreamFromItsStart)
{
    ASSERT_TRUE(container_->Restart());
    VideoFault end;
    EXPECT_EQ(ReadOn(*container_, end), whole_);
    EXPECT_EQ(end.ffmpeg, AVERROR_EOF);
    // Also where only part of the stream was read.
    ASSERT_TRUE(container_->Restart());
    EXPECT_EQ(ReadOn(*container_, end, 3), std::vector<Packet>(whole_.begin(), whole_.begin() + 3));
    ASSERT_TRUE(container_->Restart());
    EXPECT_EQ(ReadOn(*container_, end, 1).front(), whole_.front());
}

// Backwards from the end and forwards from the middle: each lands on a key frame at or before
// the time asked for, past the previous key frame, and reads on as from the start.
TEST_P(ContainerKinds, SeekLandsOnTheKeyFrameAtOrBefore)
{
    std::vector<std::int64_t> keys;
    for (const Packet& packet : whole_)
        if (packet.key) keys.push_back(packet.pts);
    ASSERT_GE(keys.size(), 3u) << "the check needs key frames past the first";
    for (const std::size_t wanted : {std::size_t{25}, std::size_t{7}, std::size_t{15}, std::size_t{20}}) {
        const std::int64_t timestamp = whole_[wanted].pts;
        std::int64_t landing = keys.front();
        for (const std::int64_t key : keys)
            if (key <= timestamp) landing = std::max(landing, key);
        ASSERT_TRUE(container_->SeekToKeyFrame(timestamp)) << "packet " << wanted;
        VideoFault end;
        const std::vector<Packet> after = ReadOn(*container_, end);
        ASSERT_FALSE(after.empty()) << "packet " << wanted;
        EXPECT_TRUE(after.front().key) << "packet " << wanted;
        EXPECT_EQ(after.front().pts, landing) << "packet " << wanted;
        EXPECT_NE(Found(after), SIZE_MAX) << "packet " << wanted << ": not the packets from the start";
        EXPECT_EQ(end.ffmpeg, AVERROR_EOF);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ContainerKinds, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(info.param.video.name); });

}  // namespace

// Frames held apart from their reader are converted on whichever threads save them, several at
// once: each conversion must give the pixels one thread alone gives, with or without a turn,
// and for pixel formats the turn first converts to bgr24 as well as for those it moves as they
// are.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DibLayout.h"
#include "Files.h"
#include "MediaFile.h"
#include "VfwHandles.h"
#include "VideoFixtures.h"

namespace {

constexpr int kFrames = 12;
constexpr int kThreads = 4;
constexpr int kRounds = 5;

using Stream = avitest::MadeVideo;

std::string Source() { return avitest::TestSource(640, 360) + " -frames:v " + std::to_string(kFrames); }

// The ffmpeg command of Debian 12 writes a display matrix only when it copies a stream: the
// turned videos are copies of the plain ones before them.
const std::vector<Stream>& Streams()
{
    static const std::vector<Stream> streams{
        {"H264Avi", "h264.avi", Source() + " -c:v libx264 -bf 2"},
        {"H264Mp4", "h264.mp4", Source() + " -c:v libx264 -bf 2"},
        {"H264TransposedMp4", "h264-90.mp4", "-i h264.mp4 -c copy -metadata:s:v rotate=90"},
        {"H264TurnedHalfWayMp4", "h264-180.mp4", "-i h264.mp4 -c copy -metadata:s:v rotate=180"},
        // 4:2:2 is not transposed as decoded: the turn converts it to bgr24 first.
        {"MjpegYuvj422pMp4", "mjpeg.mp4", Source() + " -c:v mjpeg -pix_fmt yuvj422p"},
        {"MjpegYuvj422pTransposedMp4", "mjpeg-270.mp4", "-i mjpeg.mp4 -c copy -metadata:s:v rotate=270"},
    };
    return streams;
}

const std::string& Made()
{
    static const std::string folder = avitest::MadeVideosFolder("held frames side by side", Streams());
    return folder;
}

bool QuarterTurned(const Stream& stream)
{
    const std::string make = stream.make;
    return make.ends_with("rotate=90") || make.ends_with("rotate=270");
}

class HeldFramesSideBySide : public ::testing::TestWithParam<Stream> { };

TEST_P(HeldFramesSideBySide, EachThreadConvertsAsOneAlone)
{
    auto found = avifile::FindVideoFile(Made() + "/" + GetParam().video);
    ASSERT_TRUE(found);
    auto opened = avifile::MediaVideo::Open(std::move(*found), 2);
    ASSERT_TRUE(opened);
    const auto& video = *opened;
    // A quarter turn swaps the sides.
    EXPECT_EQ(video->Width() < video->Height(), QuarterTurned(GetParam()));
    const std::size_t size = dib::PixelBytes(video->Width(), video->Height());
    std::vector<avifile::DecodedFramePtr> held;
    std::vector<Bytes> alone;
    for (int position = 0; position < kFrames; ++position) {
        held.emplace_back(video->Decode(position));
        ASSERT_NE(held.back(), nullptr) << "frame " << position;
        alone.emplace_back(size, 0);
        ASSERT_TRUE(AVIDecodedFrameConvertInto(held.back().get(), alone.back().data())) << "frame " << position;
    }
    // The first frames differ from the last, or the check below would hold for any mix-up.
    ASSERT_NE(alone.front(), alone.back());

    std::vector<std::vector<Bytes>> converted(kThreads, std::vector<Bytes>(kFrames, Bytes(size, 0)));
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
                for (int k = 0; k < kFrames; ++k) {
                    const int position = (k + t * kFrames / kThreads) % kFrames;  // each thread from elsewhere
                    Bytes& pixels = converted[t][position];
                    if (!AVIDecodedFrameConvertInto(held[position].get(), pixels.data()) || pixels != alone[position])
                        ++mismatches[t];
                }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

INSTANTIATE_TEST_SUITE_P(Streams, HeldFramesSideBySide, ::testing::ValuesIn(Streams()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

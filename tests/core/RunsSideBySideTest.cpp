// A video of many key frames, and B-frames between them, decodes into the same frames whatever
// the CPUs its pipeline is given: one reader whose decoder has threads, or readers side by side
// that each decode runs of frames from a key frame of their own and hand them over in turn.
// Ranges that start between key frames, steps that skip whole runs and steps that land on every
// key frame each cut the files into runs differently.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Files.h"
#include "VideoFixtures.h"
#include "VideoSource.h"

namespace {

constexpr int kFrames = 150;
constexpr int kKeyFrameEvery = 12;

using Stream = avitest::MadeVideo;

std::string Source()
{
    return "-f lavfi -i testsrc2=size=96x64:rate=25 -frames:v " + std::to_string(kFrames) + " -g " +
           std::to_string(kKeyFrameEvery) + " -keyint_min " + std::to_string(kKeyFrameEvery) + " -sc_threshold 0";
}

const std::vector<Stream>& Streams()
{
    static const std::vector<Stream> streams{
        {"H264BFramesAvi", "h264.avi", Source() + " -c:v libx264 -bf 3"},
        {"Mpeg4BFramesAvi", "mpeg4.avi", Source() + " -c:v mpeg4 -bf 2"},
        {"H264BFramesMp4", "h264.mp4", Source() + " -c:v libx264 -bf 3"},
        {"H264BFramesMatroska", "h264.mkv", Source() + " -c:v libx264 -bf 3"},
    };
    return streams;
}

struct Choice {
    const char* name;
    ChosenFrames frames;
};

const std::vector<Choice>& Choices()
{
    static const std::vector<Choice> choices{
        {"All", {0, kFrames - 1, 1}},
        {"Every2", {0, kFrames - 1, 2}},
        {"Every5", {0, kFrames - 1, 5}},
        {"EveryKeyFrame", {0, kFrames - 1, kKeyFrameEvery}},
        {"Every13", {0, kFrames - 1, 13}},
        {"FromMidGroup", {17, 110, 1}},
        {"FromMidGroupEvery7", {29, kFrames - 1, 7}},
        {"OneRunEndingMidGroup", {3, 9, 1}},
    };
    return choices;
}

const std::string& Made()
{
    static const std::string folder = avitest::MadeVideosFolder("runs side by side", Streams());
    return folder;
}

// File by file, the frame's pixels, or nothing where it could not be read.
std::map<int, Bytes> Decoded(const std::string& video, int cpus, const ChosenFrames& frames)
{
    VideoFault fault;
    const auto source = VideoSource::Open(video, cpus, ChoiceToCome{frames.first == 0, frames.every}, fault);
    if (!source) throw std::runtime_error("cannot open " + video);
    const int files = frames.Count();
    if (!source->PrepareReaders(frames, files, fault)) throw std::runtime_error("no reader for " + video);
    std::map<int, Bytes> decoded;
    const bool whole = source->Decode(
        frames, files,
        [&](int file, std::shared_ptr<const FrameBuffer> frame) {
            decoded[file] =
                frame ? Bytes(*frame->ConvertedPixels(), *frame->ConvertedPixels() + frame->Size()) : Bytes{};
            return true;
        },
        [] { return false; }, PipelineThreads::Own);
    EXPECT_TRUE(whole) << video << " on " << cpus << " CPUs";
    return decoded;
}

class RunsSideBySide : public ::testing::TestWithParam<std::tuple<Stream, Choice>> { };

TEST_P(RunsSideBySide, EveryCpuCountGivesTheFramesOfOne)
{
    const auto& [stream, choice] = GetParam();
    const std::string video = Made() + "/" + stream.video;
    const std::map<int, Bytes> one = Decoded(video, 1, choice.frames);
    ASSERT_EQ(one.size(), static_cast<std::size_t>(choice.frames.Count()));
    for (const auto& [file, pixels] : one) ASSERT_FALSE(pixels.empty()) << "file " << file << " unread on one CPU";
    for (const int cpus : {2, 3, 4, 6, 8, 16}) {
        const std::map<int, Bytes> many = Decoded(video, cpus, choice.frames);
        std::vector<int> unlike;
        for (const auto& [file, pixels] : one)
            if (!many.contains(file) || many.at(file) != pixels) unlike.push_back(file);
        EXPECT_EQ(many.size(), one.size()) << cpus << " CPUs";
        EXPECT_TRUE(unlike.empty()) << cpus << " CPUs, files unlike one CPU's: " << ::testing::PrintToString(unlike);
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, RunsSideBySide,
                         ::testing::Combine(::testing::ValuesIn(Streams()), ::testing::ValuesIn(Choices())),
                         [](const ::testing::TestParamInfo<std::tuple<Stream, Choice>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace

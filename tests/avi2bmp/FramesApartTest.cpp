// Frames chosen apart, by a step or a range: the pictures no chosen frame needs are left
// undecoded where the packets say which picture each holds, and the decoder's threads follow how
// far apart the frames lie. Whatever is left out and however many threads decode, each file
// holds the frame that decoding every picture gives there: --all's file, the ffmpeg command's
// frame, on one CPU as on every one.
#include <tuple>

#include "Avi2bmpFixture.h"
#include "OneCpu.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 320;
constexpr int kKeyFrameEvery = 24;

using Stream = avitest::MadeVideo;

std::string Source() { return "-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v " + std::to_string(kFrames); }

// B-frames that nothing refers to, and in a pyramid B-frames that others do, among pictures
// with a key frame every kKeyFrameEvery frames, in containers whose packets carry the times the
// pictures are shown at and in AVI, whose chunks do not; groups whose key frame is no IDR
// picture, shown after pictures that follow it; last, packets whose timestamps follow the
// decoding order, not the order the pictures are shown in.
const std::vector<Stream>& Streams()
{
    const std::string keys = std::to_string(kKeyFrameEvery);
    static const std::vector<Stream> streams{
        {"H264PyramidMp4", "pyramid.mp4",
         Source() + " -c:v libx264 -x264-params bframes=3:b-pyramid=normal:keyint=" + keys + ":min-keyint=" + keys +
             ":scenecut=0"},
        {"H264DefaultsMatroska", "defaults.mkv",
         Source() + " -c:v libx264 -g " + keys + " -keyint_min " + keys + " -sc_threshold 0 -fflags +bitexact"},
        {"H264DefaultsMpegTs", "defaults.ts", "-i defaults.mkv -c copy"},
        {"HevcMp4", "hevc.mp4",
         Source() +
             " -c:v libx265 -x265-params log-level=error:pools=none:frame-threads=1:bframes=4:b-pyramid=1:"
             "keyint=" +
             keys + ":min-keyint=" + keys + ":scenecut=0"},
        {"Mpeg4BFramesMp4", "mpeg4.mp4", Source() + " -c:v mpeg4 -bf 2 -g " + keys},
        {"H264DefaultsAvi", "defaults.avi",
         Source() + " -c:v libx264 -g " + keys + " -keyint_min " + keys + " -sc_threshold 0"},
        {"H264OpenGopAvi", "open-gop.avi",
         Source() + " -c:v libx264 -x264-params open-gop=1:keyint=" + keys + ":min-keyint=" + keys + ":scenecut=0"},
        {"H264TimesInDecodingOrderMp4", "decoding-order.mp4", "-i defaults.avi -c copy"},
    };
    return streams;
}

struct Choice {
    const char* name;
    std::vector<std::string> options;
    std::vector<int> frames;  // the frame numbers, file by file
};

std::vector<int> Every(int first, int last, int step)
{
    std::vector<int> numbers;
    for (int number = first; number <= last; number += step) numbers.push_back(number);
    return numbers;
}

const std::vector<Choice>& Choices()
{
    static const std::vector<Choice> choices{
        {"Every2", {"--every", "2"}, Every(1, kFrames, 2)},
        {"Every3", {"--every", "3"}, Every(1, kFrames, 3)},
        {"Every10", {"--every", "10"}, Every(1, kFrames, 10)},
        {"EveryKeyFrame", {"--every", std::to_string(kKeyFrameEvery)}, Every(1, kFrames, kKeyFrameEvery)},
        {"Every300", {"--every", "300"}, {1, 301}},
        {"FromAKeyFrame", {"--from", "49", "--to", "120", "--every", "5"}, Every(49, 120, 5)},
        {"FromAfterAKeyFrame", {"--from", "53", "--every", "7"}, Every(53, kFrames, 7)},
        {"OneFrameBetweenKeyFrames", {"--from", "203", "--to", "203"}, {203}},
    };
    return choices;
}

// The videos and the ffmpeg command's frames of each (in <video>.frames/), made once.
const std::string& Made()
{
    static const std::string folder = [] {
        avitest::FixtureRecipe recipe("frames apart");
        for (const Stream& stream : Streams()) recipe.Ffmpeg(stream.video, stream.make).TheirFrames(stream.video);
        return recipe.Made();
    }();
    return folder;
}

class FramesApartStream : public ::testing::TestWithParam<Stream> { };

// The fixture is what the case is named for: kFrames frames the ffmpeg command decodes, key
// frames where the choices count on them, and B-frames.
TEST_P(FramesApartStream, TheStreamIsAsNamed)
{
    const std::string video = Made() + "/" + GetParam().video;
    EXPECT_EQ(FilesIn(video + ".frames").size(), static_cast<std::size_t>(kFrames));
    const std::vector<std::string> lines = avitest::Probe(
        video, avitest::Options("-select_streams v:0 -show_entries frame=key_frame,pict_type -of csv=p=0"));
    std::vector<int> keys;
    int bFrames = 0;
    // A frame's line starts with its key frame flag; side data may add lines of its own.
    int frame = 0;
    for (const std::string& line : lines) {
        if (line[0] != '0' && line[0] != '1') continue;
        if (line[0] == '1') keys.push_back(frame);
        bFrames += line.find('B') != std::string::npos;
        ++frame;
    }
    EXPECT_EQ(keys, Every(0, kFrames - 1, kKeyFrameEvery));
    EXPECT_GT(bFrames, kFrames / 3);
}

INSTANTIATE_TEST_SUITE_P(Streams, FramesApartStream, ::testing::ValuesIn(Streams()),
                         [](const ::testing::TestParamInfo<Stream>& info) { return std::string(info.param.name); });

class FramesApart : public Avi2bmpTest, public ::testing::WithParamInterface<std::tuple<Stream, Choice>> {
protected:
    static const Stream& TheStream() { return std::get<0>(GetParam()); }
    static const Choice& TheChoice() { return std::get<1>(GetParam()); }
    static std::string Video() { return Made() + "/" + TheStream().video; }
    static fs::path TheirFrame(int number) { return Video() + ".frames/" + FrameFileName(number - 1); }

    void Convert(std::vector<std::string> options, const std::string& folder) const
    {
        options.insert(options.end(), {"--output", folder, Video()});
        const CommandResult run = Run(options);
        EXPECT_EQ(run.status, 0) << ::testing::PrintToString(options) << ": " << run.err;
        EXPECT_EQ(run.err, "") << ::testing::PrintToString(options);
    }

    // File by file, the frame of that number in --all's files and in the ffmpeg command's.
    static void ExpectTheChosenFrames(const fs::path& ours)
    {
        const std::vector<int>& frames = TheChoice().frames;
        ASSERT_EQ(FilesIn(ours), Numbered(static_cast<int>(frames.size())));
        std::vector<int> unlikeAll, unlikeTheirs;
        for (std::size_t file = 0; file < frames.size(); ++file) {
            const Bytes written = ReadFile(ours / FrameFileName(static_cast<int>(file)));
            if (written != ReadFile(fs::path("all") / FrameFileName(frames[file] - 1)))
                unlikeAll.push_back(frames[file]);
            if (written != ReadFile(TheirFrame(frames[file]))) unlikeTheirs.push_back(frames[file]);
        }
        EXPECT_TRUE(unlikeAll.empty()) << ours << ": frames unlike --all's: " << ::testing::PrintToString(unlikeAll);
        EXPECT_TRUE(unlikeTheirs.empty())
            << ours << ": frames unlike the ffmpeg command's: " << ::testing::PrintToString(unlikeTheirs);
    }
};

TEST_P(FramesApart, EachFileHoldsTheFrameOfDecodingEveryPicture)
{
    Convert({"--all"}, "all");
    Convert(TheChoice().options, "every-cpu");
    ExpectTheChosenFrames("every-cpu");
    {
        const OneCpu held;
        Convert(TheChoice().options, "one-cpu");
    }
    ExpectTheChosenFrames("one-cpu");
}

std::vector<std::tuple<Stream, Choice>> Cases()
{
    std::vector<std::tuple<Stream, Choice>> cases;
    for (const Stream& stream : Streams())
        for (const Choice& choice : Choices()) cases.emplace_back(stream, choice);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Choices, FramesApart, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::tuple<Stream, Choice>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace

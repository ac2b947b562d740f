// Streams damaged part-way: each frame number holds the one picture that decoding every picture on
// one thread from the stream's start gives it, the ffmpeg command's frame on one thread, whatever
// frames are chosen, on one CPU as on every one, and on every run. Frame threads conceal damage
// each their own way, a jump past it starts afresh, and a picture left undecoded changes what the
// decoder conceals: none of that may show in a file.
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <tuple>

#include "Avi2bmpFixture.h"
#include "Files.h"
#include "OneCpu.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 250;
constexpr int kTsPacket = 188;
constexpr int kTsPacketsLost = 40;

std::string Source() { return "-f lavfi -i testsrc2=size=160x120:rate=25 -frames:v " + std::to_string(kFrames); }

// A run of the transport stream's packets cut out a little over a third of the way in, as a
// receiver that lost them writes the stream.
void LosePackets(const std::string& video)
{
    const Bytes whole = ReadFile(video);
    const std::size_t packets = whole.size() / kTsPacket;
    const std::size_t from = packets * 37 / 100 * kTsPacket;
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(from));
    cut.insert(cut.end(), whole.begin() + static_cast<std::ptrdiff_t>(from + kTsPacketsLost * kTsPacket), whole.end());
    WriteFile(video, cut);
}

// What ffprobe says of each of the video stream's packets, one line each, as "size,pos,flags".
std::vector<std::string> PacketLines(const std::string& video)
{
    const std::string probe =
        "ffprobe -v error -select_streams v:0 -show_entries packet=size,pos,flags -of csv=p=0 '" + video + "'";
    std::FILE* pipe = ::popen(probe.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run ffprobe");
    std::vector<std::string> lines;
    char line[128];
    while (std::fgets(line, sizeof line, pipe)) lines.emplace_back(line);
    ::pclose(pipe);
    return lines;
}

// Bytes a third of the way into the largest packet not marked key among those of the second
// group of pictures, a P-frame's, turned over: the decoder conceals what it cannot decode, and
// the B-frames around it lean on that.
void OverwriteAPFrame(const std::string& video)
{
    constexpr std::size_t kFirst = 60, kEnd = 100, kBytes = 24;
    const std::vector<std::string> packets = PacketLines(video);
    long largest = 0, at = -1;
    for (std::size_t p = kFirst; p < kEnd && p < packets.size(); ++p) {
        long size = 0, pos = 0;
        char flags[8] = {};
        if (std::sscanf(packets[p].c_str(), "%ld,%ld,%7s", &size, &pos, flags) == 3 && flags[0] != 'K' &&
            size > largest) {
            largest = size;
            at = pos + size / 3;
        }
    }
    if (at < 0) throw std::runtime_error("no packet to damage in " + video);
    Bytes bytes = ReadFile(video);
    for (std::size_t b = 0; b < kBytes; ++b) bytes.at(static_cast<std::size_t>(at) + b) ^= 0xFF;
    WriteFile(video, bytes);
}

struct Damaged {
    avitest::MadeVideo video;
    const char* damaged;  // how, for the fixtures' folder name
    std::function<void(const std::string&)> damage;
};

const std::vector<Damaged>& Streams()
{
    static const std::vector<Damaged> streams{
        {{"H264TsPacketsLost", "lost.ts", Source() + " -c:v libx264 -g 50 -bf 2 -f mpegts"},
         "40 packets cut out at 37 %",
         LosePackets},
        {{"H264Mp4PFrameOverwritten", "overwritten.mp4", Source() + " -c:v libx264 -g 50 -bf 2"},
         "24 bytes of a P-frame turned over",
         OverwriteAPFrame},
    };
    return streams;
}

// The videos, damaged, and the ffmpeg command's frames of each on one thread (in <video>.frames/).
const std::string& Made()
{
    static const std::string folder = [] {
        avitest::FixtureRecipe recipe("damaged streams");
        for (const Damaged& stream : Streams()) {
            const std::string video = stream.video.video;
            recipe.Ffmpeg(video, stream.video.make)
                .Ours(video + ": " + stream.damaged,
                      [&stream, video](const std::string& folder) { stream.damage(folder + "/" + video); })
                .TheirFrames(video);
        }
        return recipe.Made();
    }();
    return folder;
}

struct Choice {
    const char* name;
    std::vector<std::string> options;
    int first;  // the frame numbers, file by file: first, first + every, ... up to last
    int last;  // 0: the last frame the ffmpeg command gives
    int every;
};

const std::vector<Choice>& Choices()
{
    static const std::vector<Choice> choices{
        {"All", {}, 1, 0, 1},
        {"Every7", {"--every", "7"}, 1, 0, 7},
        {"FromAfterTheDamage", {"--from", "140"}, 140, 0, 1},
        {"FromBeforeTheDamageEvery3", {"--from", "60", "--to", "150", "--every", "3"}, 60, 150, 3},
        {"OneFrameAfterTheDamage", {"--from", "190", "--to", "190"}, 190, 190, 1},
    };
    return choices;
}

class DamagedStream : public Avi2bmpTest, public ::testing::WithParamInterface<std::tuple<Damaged, Choice>> {
protected:
    static const Choice& TheChoice() { return std::get<1>(GetParam()); }
    static std::string Video() { return Made() + "/" + std::get<0>(GetParam()).video.video; }

    void Convert(const std::string& folder) const
    {
        std::vector<std::string> options = TheChoice().options;
        options.insert(options.end(), {"--all", "--output", folder, Video()});
        const CommandResult run = Run(options);
        EXPECT_EQ(run.status, 0) << ::testing::PrintToString(options) << ": " << run.err;
    }

    // File by file, the ffmpeg command's frame of that number.
    static void ExpectTheirFrames(const fs::path& ours)
    {
        const Choice& choice = TheChoice();
        const int last = choice.last > 0 ? choice.last : static_cast<int>(FilesIn(Video() + ".frames").size());
        const int files = (last - choice.first) / choice.every + 1;
        ASSERT_EQ(FilesIn(ours), Numbered(files)) << ours;
        std::vector<int> unlike;
        for (int file = 0; file < files; ++file) {
            const int number = choice.first + file * choice.every;
            if (ReadFile(ours / FrameFileName(file)) != ReadFile(Video() + ".frames/" + FrameFileName(number - 1)))
                unlike.push_back(number);
        }
        EXPECT_TRUE(unlike.empty()) << ours
                                    << ": frames unlike the ffmpeg command's: " << ::testing::PrintToString(unlike);
    }
};

// The fixture is what the case is named for: the ffmpeg command says it met damage, and of the
// pictures made a few failed to decode, so that the frames after them are numbered without them.
TEST(DamagedStreamFixture, TheDecoderMeetsDamageAndLosesPictures)
{
    const std::string video = Made() + "/lost.ts";
    const std::size_t frames = FilesIn(video + ".frames").size();
    EXPECT_LT(frames, static_cast<std::size_t>(kFrames));
    EXPECT_GT(frames, static_cast<std::size_t>(kFrames * 9 / 10));
    const std::string decode = "ffmpeg -nostdin -v error -threads 1 -i '" + video + "' -f null - 2>&1";
    std::FILE* pipe = ::popen(decode.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) said += line;
    ::pclose(pipe);
    EXPECT_NE(said, "");
}

TEST_P(DamagedStream, EachFileHoldsTheFrameOfOneThreadFromTheStart)
{
    Convert("every-cpu");
    ExpectTheirFrames("every-cpu");
    {
        const OneCpu held;
        Convert("one-cpu");
    }
    ExpectTheirFrames("one-cpu");
}

class DamagedRuns : public Avi2bmpTest, public ::testing::WithParamInterface<Damaged> { };

// Frame threads conceal a damaged picture each their own way from one run to the next.
TEST_P(DamagedRuns, EveryRunGivesTheFramesOfOneThread)
{
    const std::string video = Made() + "/" + GetParam().video.video;
    const std::vector<std::string> theirs = FilesIn(video + ".frames");
    for (int run = 0; run < 4; ++run) {
        const std::string folder = "run" + std::to_string(run);
        ASSERT_EQ(Run({"--quiet", "--all", "--output", folder, video}).status, 0);
        ASSERT_EQ(FilesIn(folder), theirs);
        std::vector<std::string> unlike;
        for (const std::string& name : theirs)
            if (ReadFile(fs::path(folder) / name) != ReadFile(video + ".frames/" + name)) unlike.push_back(name);
        EXPECT_TRUE(unlike.empty()) << "run " << run << ": " << ::testing::PrintToString(unlike);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, DamagedRuns, ::testing::ValuesIn(Streams()),
                         [](const ::testing::TestParamInfo<Damaged>& info) {
                             return std::string(info.param.video.name);
                         });

std::vector<std::tuple<Damaged, Choice>> Cases()
{
    std::vector<std::tuple<Damaged, Choice>> cases;
    for (const Damaged& stream : Streams())
        for (const Choice& choice : Choices()) cases.emplace_back(stream, choice);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Choices, DamagedStream, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::tuple<Damaged, Choice>>& info) {
                             return std::string(std::get<0>(info.param).video.name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace

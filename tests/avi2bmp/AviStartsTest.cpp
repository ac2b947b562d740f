// AVI files whose index does not start where their pictures do: entries before the first one
// marked key that decode all the same, empty chunks first, damaged chunks first. Each file holds
// the ffmpeg command's frame of its index entry, on one CPU as on all and whatever frames are
// chosen; only a chunk that gives no picture repeats the frame before, and a chunk before every
// picture has no file.
#include <functional>
#include <map>
#include <optional>

#include "Avi2bmpFixture.h"
#include "AviChunks.h"
#include "AviStarts.h"
#include "OneCpu.h"

namespace fs = std::filesystem;
using avitest::starts::Damaged;
using avitest::starts::EmptyFirstThenOneKey;
using avitest::starts::KeyFlagsCleared;
using avitest::starts::kH264;
using avitest::starts::kIntraOnly;
using avitest::starts::Rework;
using avitest::starts::WithSoundAhead;

namespace {

struct AviStart {
    const char* name;
    const char* source;
    Rework rework;
    int files;  // that --all writes
    int withoutFile;  // the first frames, before any picture
    bool sound = false;  // a second stream, of sound
};
void PrintTo(const AviStart& start, std::ostream* out) { *out << start.name; }

const AviStart kStarts[] = {
    {"IntraOnlyFirstEntriesNotKey", kIntraOnly, KeyFlagsCleared(5), 25, 0},
    {"H264FirstGroupNotKey", kH264, KeyFlagsCleared(12), 40, 0},
    {"H264EveryEntryNotKey", kH264, KeyFlagsCleared(40), 40, 0},
    {"H264EmptyChunksThenOneKey", kH264, EmptyFirstThenOneKey(5), 40, 5},
    {"H264EmptyChunksThenOneKeyWithSoundAhead", kH264, WithSoundAhead(EmptyFirstThenOneKey(5)), 40, 5, true},
    {"IntraOnlyFirstChunksDamaged", kIntraOnly, Damaged(3), 22, 3},
    {"H264FirstChunksDamaged", kH264, Damaged(2), 28, 12},
};

// The pixel rows of a BMP file, after its header.
Bytes PixelsOf(const fs::path& file)
{
    const Bytes bmp = ReadFile(file);
    const std::size_t offset = avitest::Le32(bmp, 10);
    return offset <= bmp.size() ? Bytes(bmp.begin() + static_cast<std::ptrdiff_t>(offset), bmp.end()) : Bytes{};
}

class AviStarts : public Avi2bmpTest, public ::testing::WithParamInterface<AviStart> {
protected:
    void SetUp() override
    {
        Avi2bmpTest::SetUp();
        WriteFile(kVideo, avitest::starts::Reworked(Param().source, Param().rework, Param().sound));
        ASSERT_TRUE(avitest::WritePassthroughFrames(kVideo, "ffmpeg"));
    }

    static const AviStart& Param() { return GetParam(); }

    // The files written for the frames chosen, by name.
    std::map<std::string, Bytes> Converted(const std::vector<std::string>& choice, const std::string& folder) const
    {
        std::vector<std::string> arguments = choice;
        arguments.insert(arguments.end(), {"--quiet", "--output", folder, kVideo});
        const CommandResult run = Run(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        std::map<std::string, Bytes> files;
        for (const std::string& name : FilesIn(folder)) files[name] = PixelsOf(fs::path(folder) / name);
        return files;
    }

    static constexpr const char* kVideo = "start.avi";
};

// Pictures in order, each one shown on end counted once: the test picture may stand still from
// one frame to the next, and a chunk that gives no picture repeats the one before.
std::vector<Bytes> Shown(const std::vector<Bytes>& frames)
{
    std::vector<Bytes> shown;
    for (const Bytes& pixels : frames)
        if (shown.empty() || shown.back() != pixels) shown.push_back(pixels);
    return shown;
}

// A file for each entry from the first picture on, in order the ffmpeg command's frames.
TEST_P(AviStarts, EachFileHoldsTheFfmpegCommandsFrameOfItsEntry)
{
    const auto ours = Converted({"--all"}, "all");
    ASSERT_EQ(static_cast<int>(ours.size()), Param().files);
    EXPECT_EQ(ours.begin()->first, FrameFileName(Param().withoutFile, 4)) << "the first file is the first picture's";
    std::vector<Bytes> oursInOrder, theirs;
    for (const auto& [name, pixels] : ours) oursInOrder.push_back(pixels);
    for (const std::string& name : FilesIn("ffmpeg")) theirs.push_back(PixelsOf(fs::path("ffmpeg") / name));
    EXPECT_TRUE(Shown(oursInOrder) == Shown(theirs));
}

TEST_P(AviStarts, OnOneCpuAndEveryFewFramesTheFilesOfAll)
{
    const auto all = Converted({"--all"}, "all");
    std::optional<std::map<std::string, Bytes>> oneCpu;
    {
        const OneCpu held;
        oneCpu = Converted({"--all"}, "one");
    }
    EXPECT_TRUE(*oneCpu == all) << "one CPU gives other files than every CPU";
    constexpr int kEvery = 3;
    const auto every = Converted({"--every", std::to_string(kEvery)}, "every");
    for (const auto& [name, pixels] : every) {
        const int frame = std::stoi(name) - 1;
        const auto same = all.find(FrameFileName(frame * kEvery, 4));
        ASSERT_NE(same, all.end()) << name << " holds a frame --all has no file for";
        EXPECT_TRUE(same->second == pixels) << name << " is not frame " << frame * kEvery + 1 << " of --all";
    }
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Starts, AviStarts, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<AviStart>& info) { return info.param.name; });

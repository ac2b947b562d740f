// Damaged and hostile files cost no more than they hold: names that are no file are never
// opened, a header's size never outgrows the frames, a video of no frames is no success.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "Avi2bmpFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "-f lavfi -i testsrc2=rate=25:size=";

// Writes four bytes big-endian, as MP4 boxes hold them, over the file at offset.
void PutBig32(Bytes& file, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) file.at(at + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Where what next lies in the file from from on; the file's end when nowhere.
Bytes::iterator FindFrom(Bytes& file, Bytes::iterator from, const std::string& what)
{
    return std::search(from, file.end(), what.begin(), what.end(),
                       [](std::uint8_t byte, char c) { return byte == static_cast<std::uint8_t>(c); });
}

std::size_t Find(Bytes& file, const std::string& what)
{
    const auto at = FindFrom(file, file.begin(), what);
    if (at == file.end()) throw std::runtime_error("no " + what + " in the file");
    return static_cast<std::size_t>(at - file.begin());
}

// An MPEG-4 AVI of 64 x 48 frames whose main header and stream format both claim side x side.
void AviClaiming(const std::string& name, std::uint32_t side)
{
    const std::string made = "made-" + name;
    ASSERT_TRUE(avitest::RunFfmpeg(
        avitest::Options(std::string(kSource) + "64x48 -frames:v 6 -c:v mpeg4 -threads 1").File(made)));
    WriteFile(name, avitest::WithClaimedFrameSize(ReadFile(made), side, side));
}

// A VP8 WebM of 256 x 256 frames whose track claims 16000 x 16000 (Matroska's PixelWidth and
// PixelHeight, each written in two bytes).
void WebmClaimingMore(const std::string& name)
{
    ASSERT_TRUE(
        avitest::RunFfmpeg(avitest::Options(std::string(kSource) +
                                            "256x256 -frames:v 5 -c:v libvpx -b:v 100k -threads 1 -fflags +bitexact")
                               .File("made.webm")));
    Bytes file = ReadFile("made.webm");
    for (const std::string& element : {std::string("\xB0\x82\x01\x00", 4), std::string("\xBA\x82\x01\x00", 4)}) {
        const std::size_t at = Find(file, element);
        file[at + 2] = 0x3E;
        file[at + 3] = 0x80;
    }
    WriteFile(name, file);
}

// An MP4 whose track's sample tables list no sample, as a camera writes a file it never filled.
void Mp4OfEmptySampleTables(const std::string& name)
{
    ASSERT_TRUE(avitest::RunFfmpeg(
        avitest::Options(std::string(kSource) + "64x48 -frames:v 3 -c:v libx264 -threads 1 -movflags +faststart")
            .File("made.mp4")));
    Bytes file = ReadFile("made.mp4");
    for (const char* table : {"stts", "stsc", "stco", "stss"}) PutBig32(file, Find(file, table) + 8, 0);
    const std::size_t stsz = Find(file, "stsz");
    PutBig32(file, stsz + 8, 0);  // no one size for all samples
    PutBig32(file, stsz + 12, 0);  // and none of them
    WriteFile(name, file);
}

struct HostileCase {
    const char* name;
    std::string video;
    std::function<void(const std::string&)> make;
    std::vector<std::string> options;
    int status;
    std::string said;  // its line on standard error, after "avi2bmp: VIDEO: "; empty for none
};

void PrintTo(const HostileCase& hostile, std::ostream* out) { *out << hostile.name; }

class HostileFiles : public Avi2bmpTest, public ::testing::WithParamInterface<HostileCase> { };

TEST_P(HostileFiles, EndAsSaidAndLeaveNoFolder)
{
    const HostileCase& hostile = GetParam();
    hostile.make(hostile.video);
    const CommandResult run = Run([&] {
        std::vector<std::string> arguments = hostile.options;
        arguments.push_back(hostile.video);
        return arguments;
    }());
    EXPECT_EQ(run.status, hostile.status) << run.err;
    EXPECT_EQ(run.err, hostile.said.empty() ? "" : "avi2bmp: " + hostile.video + ": " + hostile.said + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::is_empty(home_)) << "a folder was left for " << hostile.video;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFiles,
    ::testing::Values(
        // Opening a FIFO waits for a writer, for ever.
        HostileCase{"Fifo",
                    "pipe.avi",
                    [](const std::string& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); },
                    {},
                    1,
                    "cannot open: not a regular file"},
        HostileCase{"Folder",
                    "folder.mp4",
                    [](const std::string& name) { fs::create_directory(name); },
                    {},
                    1,
                    "cannot open: not a regular file"},
        // 33 KB whose frames scaled up to the header would write 768 MB each.
        HostileCase{"AviHeaderLargerThanItsFrames",
                    "claims.avi",
                    [](const std::string& name) { AviClaiming(name, 16000); },
                    {},
                    1,
                    "its header gives 16000×16000, its frames are 64×48"},
        HostileCase{"AviHeaderBeyondFFmpeg",
                    "huge.avi",
                    [](const std::string& name) { AviClaiming(name, 16384); },
                    {},
                    1,
                    "its frame size 16384×16384 is larger than FFmpeg decodes"},
        HostileCase{"Mp4OfNoSamples", "empty.mp4", Mp4OfEmptySampleTables, {}, 1, "no frames"},
        HostileCase{"Mp4OfNoSamplesFromAFrame", "empty.mp4", Mp4OfEmptySampleTables, {"--from", "1"}, 1, "no frames"}),
    [](const auto& info) { return std::string(info.param.name); });

// A Matroska file whose first cluster lies at -2^62.3 milliseconds and the others at +2^62.3:
// the clusters' 8-byte times, which FFmpeg reads as unsigned and keeps in 64 signed bits, written
// over a copy whose clusters all stood at 0x7000000000000000 (one a frame).
void MatroskaSpanningMoreThan63Bits(const std::string& name)
{
    ASSERT_TRUE(avitest::RunFfmpeg(
        avitest::Options(std::string(kSource) + "64x48 -frames:v 6 -c:v mjpeg -threads 1 -fflags +bitexact")
            .File("made.mkv")));
    ASSERT_TRUE(avitest::RunFfmpeg(avitest::Input("made.mkv")
                                       .Options("-c copy -bsf:v setts=ts=TS+8070450532247928832 -cluster_size_limit 1 "
                                                "-fflags +bitexact")
                                       .File("far.mkv")));
    Bytes file = ReadFile("far.mkv");
    const std::string clusterTime("\xE7\x88\x70", 3);  // its ID, eight bytes, the first of them
    int cluster = 0;
    for (auto at = file.begin(); (at = FindFrom(file, at, clusterTime)) != file.end(); ++at, ++cluster) {
        at[2] = cluster == 0 ? 0xB0 : 0x50;
        at[7] = static_cast<std::uint8_t>(cluster);  // apart by 65536 ms, which FFmpeg's doubles keep
    }
    ASSERT_EQ(cluster, 6);
    WriteFile(name, file);
}

// Timestamps that span more than 64 signed bits hold: the ffmpeg command's frames, and no
// arithmetic that overflows on the way (the sanitizers' build says so).
TEST_F(Avi2bmpTest, TimestampsSpanningMoreThan63BitsGiveTheFfmpegCommandsFrames)
{
    MatroskaSpanningMoreThan63Bits("span.mkv");
    ASSERT_TRUE(avitest::WritePassthroughFrames("span.mkv", "theirs"));
    ASSERT_EQ(FilesIn("theirs").size(), 6u);
    const CommandResult run = Run({"--output", "ours", "span.mkv"});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(FilesIn("ours"), FilesIn("theirs"));
    for (const std::string& file : FilesIn("ours"))
        EXPECT_TRUE(ReadFile((fs::path("ours") / file).string()) == ReadFile((fs::path("theirs") / file).string()))
            << file;
    // A billion seconds in, the first frame is still on view: the second comes some 10^17 years
    // later, past what 64 bits of nanoseconds reach, and not, wrapped, before it.
    const CommandResult late = Run({"--from", "1000000000s", "--to", "1000000000s", "--output", "late", "span.mkv"});
    EXPECT_EQ(late.status, 0) << late.err;
    EXPECT_TRUE(ReadFile("late/0001.bmp") == ReadFile("theirs/0001.bmp"));
}

// Frames in containers other than AVI have their own size, the first decoded frame's, whatever
// the container claims: the ffmpeg command's frames, and no larger.
TEST_F(Avi2bmpTest, AWebmClaimingAFarLargerPictureGivesItsFrames)
{
    WebmClaimingMore("claims.webm");
    ASSERT_TRUE(avitest::WritePassthroughFrames("claims.webm", "theirs"));
    const CommandResult run = Run({"--output", "ours", "claims.webm"});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(FilesIn("ours"), FilesIn("theirs"));
    for (const std::string& file : FilesIn("ours")) {
        EXPECT_EQ(fs::file_size(fs::path("ours") / file), 54u + 256 * 256 * 3) << file;
        EXPECT_TRUE(ReadFile((fs::path("ours") / file).string()) == ReadFile((fs::path("theirs") / file).string()))
            << file;
    }
}

}  // namespace

// Streams whose display matrix turns or mirrors the picture, in the pixel formats decoders give:
// every frame the ffmpeg command writes, byte for byte. Its filters move some formats as
// decoded and convert others to bgr24 first (4:2:2 cannot be transposed, packed 4:2:2 cannot be
// flipped either), so each way is taken by formats of both kinds, at odd sizes too.
#include <cstring>
#include <optional>
#include <stdexcept>

#include "Avi2bmpFixture.h"

namespace fs = std::filesystem;

namespace {

struct Source {
    const char* name;
    const char* extension;  // MOV for what MP4 cannot hold
    std::string make;  // ffmpeg's arguments before the file's name
    const char* decoded;  // the pixel format its decoder gives
    // The FourCC the sample entry is renamed to, for raw formats that the MOV muxer has no name
    // for but the demuxer reads by this one; null for none.
    const char* fourcc = nullptr;
};

std::string Encoded(const char* size, const std::string& codec)
{
    return std::string("-f lavfi -i testsrc=size=") + size + ":rate=25 -frames:v 4 " + codec + " -threads 1";
}

// The MOV muxer has no name for these raw formats: it writes them under one that the demuxer
// misreads, and says so, which the FourCC written in afterwards puts right.
std::string Unnamed(const char* size, const char* format)
{
    return Encoded(size, std::string("-c:v rawvideo -pix_fmt ") + format) + " -f mov -loglevel fatal";
}

const std::vector<Source>& Sources()
{
    static const std::vector<Source> sources{
        // A camera's Motion JPEG.
        {"MjpegYuvj420p97x55", "mp4", Encoded("97x55", "-c:v mjpeg -pix_fmt yuvj420p"), "yuvj420p"},
        {"MjpegYuvj422p97x55", "mp4", Encoded("97x55", "-c:v mjpeg -pix_fmt yuvj422p"), "yuvj422p"},
        // Sides of whole blocks of 16, which the scaler writes without a row of its own.
        {"MjpegYuvj422p64x48", "mp4", Encoded("64x48", "-c:v mjpeg -pix_fmt yuvj422p"), "yuvj422p"},
        // x264 takes no odd side that its chroma halves.
        {"H264Yuv420p98x54", "mp4", Encoded("98x54", "-c:v libx264 -pix_fmt yuv420p"), "yuv420p"},
        {"H264Yuv422p98x55", "mp4", Encoded("98x55", "-c:v libx264 -pix_fmt yuv422p"), "yuv422p"},
        {"H264Yuv444p97x55", "mp4", Encoded("97x55", "-c:v libx264 -pix_fmt yuv444p"), "yuv444p"},
        {"H264Yuv420p10le98x54", "mp4", Encoded("98x54", "-c:v libx264 -pix_fmt yuv420p10le"), "yuv420p10le"},
        {"H264Yuv422p10le98x55", "mp4", Encoded("98x55", "-c:v libx264 -pix_fmt yuv422p10le"), "yuv422p10le"},
        {"H264Gbrp97x55", "mp4", Encoded("97x55", "-c:v libx264rgb -pix_fmt rgb24"), "gbrp"},
        {"ProresYuv422p10le97x55", "mov", Encoded("97x55", "-c:v prores_ks -profile:v 2 -pix_fmt yuv422p10le"),
         "yuv422p10le"},
        {"PngPal8", "mov", Encoded("97x55", "-c:v png -pix_fmt pal8"), "pal8"},
        {"PngMonob", "mov", Encoded("97x55", "-c:v png -pix_fmt monob"), "monob"},
        {"PngGray", "mov", Encoded("97x55", "-c:v png -pix_fmt gray"), "gray"},
        {"PngRgb48be", "mov", Encoded("97x55", "-c:v png -pix_fmt rgb48be"), "rgb48be"},
        {"RawRgb24", "mov", Encoded("97x55", "-c:v rawvideo -pix_fmt rgb24"), "rgb24"},
        {"RawBgr24", "mov", Encoded("97x55", "-c:v rawvideo -pix_fmt bgr24"), "bgr24"},
        {"RawUyvy422", "mov", Encoded("97x55", "-c:v rawvideo -pix_fmt uyvy422"), "uyvy422"},
        {"RawGray16be", "mov", Encoded("97x55", "-c:v rawvideo -pix_fmt gray16be"), "gray16be"},
        {"RawNv12", "mov", Unnamed("97x55", "nv12"), "nv12", "NV12"},
        {"RawYuv420p97x55", "mov", Unnamed("97x55", "yuv420p"), "yuv420p", "I420"},
        {"RawYuv422p97x55", "mov", Unnamed("97x55", "yuv422p"), "yuv422p", "Y42B"},
        {"RawYuv411p", "mov", Unnamed("97x55", "yuv411p"), "yuv411p", "Y41B"},
        {"RawYuv410p", "mov", Unnamed("97x55", "yuv410p"), "yuv410p", "YUV9"},
    };
    return sources;
}

// A track header's matrix: a b / c d, in 16.16 fixed point.
struct Matrix {
    int a, b, c, d;
};
constexpr int kOne = 1 << 16;

struct Turn {
    const char* name;
    const char* remux;  // options of the copy that makes the turned file
    std::optional<Matrix> matrix;  // written over the copy's own
    bool quarter;  // the size swaps
};

// The "rotate" tag is the one way the ffmpeg command of Debian 12 writes a display matrix, by
// copying, and it writes no mirror: mirrored matrices, which cameras and editors write, are
// written into the copy's track header. The names say what the ffmpeg command does with them.
const std::vector<Turn>& Turns()
{
    static const std::vector<Turn> turns{
        {"TransposedCounterClockwise", "-metadata:s:v rotate=90", std::nullopt, true},
        {"TurnedHalfWay", "-metadata:s:v rotate=180", std::nullopt, false},
        {"TransposedClockwise", "-metadata:s:v rotate=270", std::nullopt, true},
        {"FlippedUpsideDown", "", Matrix{kOne, 0, 0, -kOne}, false},
        {"FlippedSideways", "", Matrix{-kOne, 0, 0, kOne}, false},
        {"TransposedCounterClockwiseFlipped", "", Matrix{0, kOne, kOne, 0}, true},
        {"TransposedClockwiseFlipped", "", Matrix{0, -kOne, -kOne, 0}, true},
    };
    return turns;
}

// 45 degrees, which the ffmpeg command gives to its rotate filter.
constexpr Matrix kEighthTurn{46341, 46341, -46341, 46341};
const Source& EighthTurned() { return Sources()[1]; }

std::string Upright(const Source& source) { return std::string(source.name) + "." + source.extension; }
std::string Turned(const Source& source, const char* turn)
{
    return std::string(source.name) + "." + turn + "." + source.extension;
}

std::uint32_t Be32(const Bytes& bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}
void PutBe32(Bytes& bytes, std::size_t at, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(bits >> (24 - 8 * i));
}

// The body of the first box of each type in turn, each inside the one before, from the file's
// top level: where it starts and where it ends. The boxes are walked, not searched for, since raw
// pixels may spell any type.
std::pair<std::size_t, std::size_t> BoxBody(const Bytes& file, std::initializer_list<const char*> path)
{
    std::size_t begin = 0, end = file.size();
    for (const char* type : path) {
        bool found = false;
        for (std::size_t at = begin; !found && at + 8 <= end;) {
            std::uint64_t size = Be32(file, at);
            std::size_t header = 8;
            if (size == 1 && at + 16 <= end) {
                size = std::uint64_t{Be32(file, at + 8)} << 32 | Be32(file, at + 12);
                header = 16;
            } else if (size == 0) {
                size = end - at;
            }
            if (size < header || size > end - at) break;
            if (std::memcmp(&file[at + 4], type, 4) == 0) {
                begin = at + header;
                end = at + size;
                found = true;
            }
            at += size;
        }
        if (!found) throw std::runtime_error(std::string("no box ") + type);
    }
    return {begin, end};
}

void Rename(const fs::path& video, const char* fourcc)
{
    Bytes file = ReadFile(video);
    const auto [stsd, end] = BoxBody(file, {"moov", "trak", "mdia", "minf", "stbl", "stsd"});
    // Version and flags, the count of entries, the first entry's size: then its format.
    if (stsd + 16 > end) throw std::runtime_error("no sample entry in " + video.string());
    std::memcpy(&file[stsd + 12], fourcc, 4);
    WriteFile(video, file);
}

void WriteMatrix(const fs::path& video, const Matrix& matrix)
{
    Bytes file = ReadFile(video);
    const auto [tkhd, end] = BoxBody(file, {"moov", "trak", "tkhd"});
    // Version and flags; times, track and duration (wider in version 1); then 16 bytes of
    // layer, group and volume with their padding.
    const std::size_t at = tkhd + 4 + (file[tkhd] == 1 ? 32 : 20) + 16;
    if (at + 36 > end) throw std::runtime_error("short track header in " + video.string());
    const std::int32_t values[9] = {matrix.a, matrix.b, 0, matrix.c, matrix.d, 0, 0, 0, 1 << 30};
    for (int i = 0; i < 9; ++i) PutBe32(file, at + 4 * i, values[i]);
    WriteFile(video, file);
}

// Its sample entry renamed, where the source asks for it.
void RenameAsAsked(avitest::FixtureRecipe& recipe, const Source& source, const std::string& video)
{
    if (!source.fourcc) return;
    const char* fourcc = source.fourcc;
    recipe.Ours(video + ": its sample entry named " + fourcc,
                [video, fourcc](const std::string& folder) { Rename(folder + "/" + video, fourcc); });
}

// A copy of the upright video, named as it was, with the turn's matrix.
void MakeTurned(avitest::FixtureRecipe& recipe, const Source& source, const char* turn, const std::string& remux,
                const std::optional<Matrix>& matrix)
{
    const std::string video = Turned(source, turn);
    recipe.Ffmpeg(avitest::Input(Upright(source))
                      .Options("-c copy " + remux + (source.fourcc ? " -loglevel fatal" : ""))
                      .File(video));
    RenameAsAsked(recipe, source, video);
    if (matrix) {
        const Matrix m = *matrix;
        recipe.Ours(video + ": a track header matrix of " + std::to_string(m.a) + " " + std::to_string(m.b) + " " +
                        std::to_string(m.c) + " " + std::to_string(m.d),
                    [video, m](const std::string& folder) { WriteMatrix(folder + "/" + video, m); });
    }
    recipe.TheirFrames(video);
}

// Every video, upright and turned, and the ffmpeg command's frames of each (in <video>.frames/),
// made once.
const std::string& Made()
{
    static const std::string folder = [] {
        avitest::FixtureRecipe recipe("turned streams");
        for (const Source& source : Sources()) {
            recipe.Ffmpeg(Upright(source), source.make);
            RenameAsAsked(recipe, source, Upright(source));
            recipe.TheirFrames(Upright(source));
            for (const Turn& turn : Turns()) MakeTurned(recipe, source, turn.name, turn.remux, turn.matrix);
        }
        MakeTurned(recipe, EighthTurned(), "EighthTurn", "", kEighthTurn);
        return recipe.Made();
    }();
    return folder;
}

std::string MadeVideo(const std::string& name) { return Made() + "/" + name; }
fs::path TheirFrames(const std::string& name) { return MadeVideo(name) + ".frames"; }

// What ffprobe says of the video stream's entry: its first value, before those of the side data
// (the display matrix) that follow it on the line.
std::string Probe(const std::string& video, const std::string& entry)
{
    const std::vector<std::string> lines =
        avitest::Probe(video, avitest::Options("-select_streams v:0 -show_entries " + entry + " -of csv=p=0"));
    return lines.empty() ? "" : lines.front().substr(0, lines.front().find_first_of(",\r"));
}

// A BMP file's width and height, from its header.
std::pair<int, int> SizeOf(const Bytes& bmp)
{
    if (bmp.size() < 26) return {0, 0};
    const auto le32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 |
                                         static_cast<std::uint32_t>(bmp[at + 3]) << 24);
    };
    return {le32(18), le32(22)};
}

class TurnedStreamsFixture : public Avi2bmpTest {
protected:
    // Converts the video in full; our files are the frames in folder, file by file. The run's
    // result, for what more it should say.
    CommandResult ExpectFrames(const std::string& video, const fs::path& frames)
    {
        const std::vector<std::string> theirs = FilesIn(frames);
        EXPECT_FALSE(theirs.empty()) << frames;
        const CommandResult run = Run({"--all", "--output", "ours", MadeVideo(video)});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(FilesIn("ours"), theirs);
        for (const std::string& name : theirs)
            EXPECT_TRUE(ReadFile(fs::path("ours") / name) == ReadFile(frames / name)) << video << ": " << name;
        return run;
    }
};

struct TurnedCase {
    const Source* source;
    const Turn* turn;
    std::string name;
};

// The case's name alone, which the test's name holds already, for gtest and ctest to print.
void PrintTo(const TurnedCase& turned, std::ostream* out) { *out << turned.name; }

std::vector<TurnedCase> Cases()
{
    std::vector<TurnedCase> cases;
    for (const Source& source : Sources())
        for (const Turn& turn : Turns()) cases.push_back({&source, &turn, std::string(source.name) + "_" + turn.name});
    return cases;
}

class TurnedStreams : public TurnedStreamsFixture, public ::testing::WithParamInterface<TurnedCase> {
protected:
    static std::string Video() { return Turned(*GetParam().source, GetParam().turn->name); }
};

// The fixture is what the case is named for, so that no test passes for want of it: the
// decoder's pixel format, and the ffmpeg command's frames turned.
TEST_P(TurnedStreams, TheStreamIsAsNamed)
{
    const Source& source = *GetParam().source;
    EXPECT_EQ(Probe(MadeVideo(Video()), "stream=pix_fmt"), source.decoded);
    const std::string first = FrameFileName(0);
    const Bytes upright = ReadFile(TheirFrames(Upright(source)) / first);
    const Bytes turned = ReadFile(TheirFrames(Video()) / first);
    const auto [width, height] = SizeOf(upright);
    ASSERT_GT(width, 0);
    if (GetParam().turn->quarter)
        EXPECT_EQ(SizeOf(turned), std::make_pair(height, width));
    else
        EXPECT_EQ(SizeOf(turned), std::make_pair(width, height));
    EXPECT_FALSE(turned == upright) << "the ffmpeg command's frame is not turned";
}

TEST_P(TurnedStreams, EveryFrameAsTheFfmpegCommandWritesIt)
{
    EXPECT_EQ(ExpectFrames(Video(), TheirFrames(Video())).err, "");
}

INSTANTIATE_TEST_SUITE_P(Formats, TurnedStreams, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// The ffmpeg command turns such a picture inside its own frame, cutting off its corners; the
// files hold the picture as decoded instead, as the upright video's are.
TEST_F(TurnedStreamsFixture, AnAngleOfNoQuarterTurnLeavesTheFramesAsDecoded)
{
    const std::string video = Turned(EighthTurned(), "EighthTurn");
    const fs::path upright = TheirFrames(Upright(EighthTurned()));
    ASSERT_FALSE(ReadFile(TheirFrames(video) / FrameFileName(0)) == ReadFile(upright / FrameFileName(0)))
        << "the ffmpeg command's frame is not turned";
    // Said once, not once a frame, beside the line of the files written.
    EXPECT_EQ(ExpectFrames(video, upright).err,
              "avi2bmp: " + MadeVideo(video) + ": its display matrix turns by 45°; the frames are written unturned\n");
}

}  // namespace

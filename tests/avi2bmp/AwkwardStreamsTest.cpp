// Streams that real files carry and that a reader led by packets or timestamps gets wrong: hidden
// frames with packets of their own, timestamps that restart, repeat or go back, files cut off,
// a second video stream, a size that changes, a palette that changes, a start before the first
// key frame. Outside AVI the frames are the ffmpeg command's, one file each, in its order;
// in AVI, the frame each index entry puts on view.
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <set>

#include "Avi2bmpFixture.h"
#include "AviWriter.h"
#include "OneCpu.h"

namespace fs = std::filesystem;

namespace {

// The lines ffprobe prints of entries (stream=..., packet=..., frame=...) of a video's first
// video stream, or of the streams chosen, in csv without section names.
std::vector<std::string> Probe(const std::string& video, const std::string& entries, const std::string& more = "",
                               const std::string& streams = "v:0")
{
    return avitest::Probe(video, avitest::Options("-select_streams " + streams + " " + more + " -show_entries " +
                                                  entries + " -of csv=p=0"));
}

// The first value of each line ffprobe prints of a single entry, which side data (MPEG-TS
// stream ids) may follow; a value that is no number (N/A) gives nullopt.
std::vector<std::optional<long long>> ProbeNumbers(const std::string& video, const std::string& entry,
                                                   const std::string& more = "")
{
    std::vector<std::optional<long long>> numbers;
    for (const std::string& line : Probe(video, entry, more)) {
        char* end = nullptr;
        const long long value = std::strtoll(line.c_str(), &end, 10);
        const bool whole = end != line.c_str() && (*end == '\0' || *end == ',');
        numbers.push_back(whole ? std::make_optional(value) : std::nullopt);
    }
    return numbers;
}

// ---- AVI files of chunks no encoder writes, on the tests' own writer's headers ----

std::uint32_t Le32(const Bytes& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}
void Put32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct RiffChunk {
    std::uint32_t id;
    std::uint32_t form;  // of a LIST; 0 otherwise
    std::size_t body;  // where its body starts (after the form of a LIST)
    std::size_t size;  // of the body so counted
};

// The chunks one after the other from begin to end.
std::vector<RiffChunk> ChunksBetween(const Bytes& file, std::size_t begin, std::size_t end)
{
    std::vector<RiffChunk> chunks;
    for (std::size_t at = begin; at + 8 <= end;) {
        const std::uint32_t id = Le32(file, at), size = Le32(file, at + 4);
        if (id == avitest::FourCC("LIST") && size >= 4)
            chunks.push_back({id, Le32(file, at + 8), at + 12, size - 4});
        else
            chunks.push_back({id, 0, at + 8, size});
        at += 8 + size + (size & 1);
    }
    return chunks;
}

std::optional<RiffChunk> Find(const std::vector<RiffChunk>& chunks, std::uint32_t id, std::uint32_t form = 0)
{
    for (const RiffChunk& chunk : chunks)
        if (chunk.id == id && chunk.form == form) return chunk;
    return std::nullopt;
}

// A chunk of the 'movi' list and its 'idx1' entry's flags.
struct MoviChunk {
    std::uint32_t id;
    Bytes body;
    std::uint32_t flags;
};
constexpr std::uint32_t kKeyFrame = 0x10;  // AVIIF_KEYFRAME
constexpr std::uint32_t kNoTime = 0x100;  // AVIIF_NO_TIME: a chunk that shows nothing itself

// A file of one video stream of this format ('strf' body) and handler, with the headers the
// writer makes and these chunks in its 'movi' list, each listed in 'idx1' with its flags. The
// writer lists every chunk as a key frame and writes only frames; an H.264 stream needs its own
// flags, a palette its own chunks.
Bytes AviOfChunks(int width, int height, const Bytes& format, std::uint32_t handler,
                  const std::vector<MoviChunk>& chunks)
{
    std::uint32_t frames = 0;
    for (const MoviChunk& chunk : chunks) frames += (chunk.flags & kNoTime) ? 0 : 1;
    auto layout = avitest::UncompressedFile(width, height, 0);
    layout.totalFrames = frames;
    layout.streams.at(0).length = frames;
    layout.streams.at(0).format = format;
    layout.streams.at(0).handler = handler;
    layout.index = false;
    Bytes file = avitest::WriteAvi(layout);
    // Without chunks the writer ends the file in an empty 'movi' list, which goes for ours.
    const Bytes emptyMovi{'L', 'I', 'S', 'T', 4, 0, 0, 0, 'm', 'o', 'v', 'i'};
    if (file.size() < emptyMovi.size() || !std::equal(emptyMovi.begin(), emptyMovi.end(), file.end() - 12))
        throw std::runtime_error("the AVI writer's file no longer ends in an empty 'movi' list");
    file.resize(file.size() - emptyMovi.size());

    const std::size_t list = file.size();
    Put32(file, avitest::FourCC("LIST"));
    Put32(file, 0);
    Put32(file, avitest::FourCC("movi"));
    Bytes idx1;
    for (const MoviChunk& chunk : chunks) {
        Put32(idx1, chunk.id);
        Put32(idx1, chunk.flags);
        Put32(idx1, static_cast<std::uint32_t>(file.size() - (list + 8)));
        Put32(idx1, static_cast<std::uint32_t>(chunk.body.size()));
        Put32(file, chunk.id);
        Put32(file, static_cast<std::uint32_t>(chunk.body.size()));
        file.insert(file.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2) file.push_back(0);
    }
    const auto listSize = static_cast<std::uint32_t>(file.size() - list - 8);
    std::memcpy(file.data() + list + 4, &listSize, 4);
    Put32(file, avitest::FourCC("idx1"));
    Put32(file, static_cast<std::uint32_t>(idx1.size()));
    file.insert(file.end(), idx1.begin(), idx1.end());
    const auto riffSize = static_cast<std::uint32_t>(file.size() - 8);
    std::memcpy(file.data() + 4, &riffSize, 4);
    return file;
}

// The first stream's 'strf' body and its chunks in 'movi' order, with their 'idx1' flags, of an
// AVI the ffmpeg command wrote.
struct AviStream {
    Bytes format;
    std::vector<MoviChunk> chunks;
};
AviStream ReadAviStream(const Bytes& file)
{
    const std::vector<RiffChunk> top = ChunksBetween(file, 12, file.size());
    const auto hdrl = Find(top, avitest::FourCC("LIST"), avitest::FourCC("hdrl"));
    const auto movi = Find(top, avitest::FourCC("LIST"), avitest::FourCC("movi"));
    const auto idx1 = Find(top, avitest::FourCC("idx1"));
    if (!hdrl || !movi || !idx1) throw std::runtime_error("not an AVI file with an index");
    const auto strl = Find(ChunksBetween(file, hdrl->body, hdrl->body + hdrl->size), avitest::FourCC("LIST"),
                           avitest::FourCC("strl"));
    if (!strl) throw std::runtime_error("an AVI file without a stream");
    const auto strf = Find(ChunksBetween(file, strl->body, strl->body + strl->size), avitest::FourCC("strf"));
    if (!strf) throw std::runtime_error("an AVI stream without a format");

    AviStream stream;
    stream.format.assign(file.begin() + static_cast<std::ptrdiff_t>(strf->body),
                         file.begin() + static_cast<std::ptrdiff_t>(strf->body + strf->size));
    std::vector<std::uint32_t> flags;
    for (std::size_t entry = idx1->body; entry + 16 <= idx1->body + idx1->size; entry += 16)
        if (Le32(file, entry) == avitest::FourCC("00dc")) flags.push_back(Le32(file, entry + 4));
    for (const RiffChunk& chunk : ChunksBetween(file, movi->body, movi->body + movi->size))
        if (chunk.id == avitest::FourCC("00dc")) {
            const std::size_t n = stream.chunks.size();
            stream.chunks.push_back({chunk.id,
                                     Bytes(file.begin() + static_cast<std::ptrdiff_t>(chunk.body),
                                           file.begin() + static_cast<std::ptrdiff_t>(chunk.body + chunk.size)),
                                     n < flags.size() ? flags[n] : 0});
        }
    return stream;
}

// An H.264 AVI that opens with empty chunks, as a capture does whose first pictures came late:
// the chunks of one the ffmpeg command copied, after kLeadingEmpty empty ones.
constexpr int kLeadingEmpty = 3;
void WriteLeadingEmptyAvi(const fs::path& from, const fs::path& to)
{
    const AviStream source = ReadAviStream(ReadFile(from));
    std::vector<MoviChunk> chunks(kLeadingEmpty, MoviChunk{avitest::FourCC("00dc"), {}, 0});
    chunks.insert(chunks.end(), source.chunks.begin(), source.chunks.end());
    WriteFile(to, AviOfChunks(static_cast<int>(Le32(source.format, 4)), static_cast<int>(Le32(source.format, 8)),
                              source.format, avitest::FourCC("H264"), chunks));
}

// 8-bit paletted frames whose palette changes as the video goes: all of it, then 32 entries of
// it, then all again, each change in a 'pc' chunk before the frame it first colours. Every frame is
// a key frame, so a reader may start anywhere; the colours there are those of the changes before.
constexpr int kPaletteWidth = 32, kPaletteHeight = 16, kPaletteFrames = 20;
struct PaletteChange {
    int beforeFrame;  // from 0
    int first, count;
};
const std::vector<PaletteChange> kPaletteChanges{{5, 0, 256}, {10, 16, 32}, {15, 0, 256}};

// An entry's colour (blue, green, red) in the palette the video starts with (change -1) or in
// that change: each unlike the others, so that a change not made leaves colours that differ.
std::array<std::uint8_t, 3> PaletteColour(int change, int entry)
{
    const int e = entry, c = change + 1;
    return {static_cast<std::uint8_t>(e * 2 + c * 40), static_cast<std::uint8_t>(255 - e * c),
            static_cast<std::uint8_t>(e * 7 + c * 90)};
}

// The index of each pixel of a frame, bottom-up rows as the file holds them: 0-118, so that the
// 32 entries changed alone (16-47) are on view, and moving from frame to frame.
std::uint8_t PaletteIndex(int x, int row, int frame) { return static_cast<std::uint8_t>(x + 2 * row + 3 * frame); }

// The colours of a frame, bottom-up rows of blue, green, red: the palette of the header with
// every change before the frame, entry by entry.
Bytes PaletteFramePixels(int frame)
{
    std::array<std::array<std::uint8_t, 3>, 256> palette;
    for (int entry = 0; entry < 256; ++entry) palette[entry] = PaletteColour(-1, entry);
    for (std::size_t c = 0; c < kPaletteChanges.size(); ++c)
        if (kPaletteChanges[c].beforeFrame <= frame)
            for (int entry = kPaletteChanges[c].first; entry < kPaletteChanges[c].first + kPaletteChanges[c].count;
                 ++entry)
                palette[entry] = PaletteColour(static_cast<int>(c), entry);
    Bytes pixels;
    for (int row = 0; row < kPaletteHeight; ++row)
        for (int x = 0; x < kPaletteWidth; ++x) {
            const auto& colour = palette[PaletteIndex(x, row, frame)];
            pixels.insert(pixels.end(), colour.begin(), colour.end());
        }
    return pixels;
}

void WritePaletteAvi(const fs::path& to)
{
    Bytes format = avitest::BitmapFormat(kPaletteWidth, kPaletteHeight, 8, 0);
    for (int entry = 0; entry < 256; ++entry) {
        const auto [b, g, r] = PaletteColour(-1, entry);
        format.insert(format.end(), {b, g, r, 0});
    }

    std::vector<MoviChunk> chunks;
    for (int frame = 0; frame < kPaletteFrames; ++frame) {
        for (std::size_t c = 0; c < kPaletteChanges.size(); ++c) {
            const PaletteChange& change = kPaletteChanges[c];
            if (change.beforeFrame != frame) continue;
            // AVIPALCHANGE: first entry, entries (0 for 256), flags, then red, green, blue, flags.
            Bytes body{static_cast<std::uint8_t>(change.first), static_cast<std::uint8_t>(change.count & 0xFF), 0, 0};
            for (int entry = change.first; entry < change.first + change.count; ++entry) {
                const auto [b, g, r] = PaletteColour(static_cast<int>(c), entry);
                body.insert(body.end(), {r, g, b, 0});
            }
            chunks.push_back({avitest::FourCC("00pc"), body, kNoTime});
        }
        Bytes pixels;
        for (int row = 0; row < kPaletteHeight; ++row)
            for (int x = 0; x < kPaletteWidth; ++x) pixels.push_back(PaletteIndex(x, row, frame));
        chunks.push_back({avitest::FourCC("00db"), pixels, kKeyFrame});
    }
    WriteFile(to, AviOfChunks(kPaletteWidth, kPaletteHeight, format, 0, chunks));
}

// ---- The cases ----

struct AwkwardCase;
// What makes a case's video awkward, checked with ffprobe so that no recipe loses it unseen.
using AwkwardnessCheck = void (*)(const AwkwardCase&);

struct AwkwardCase {
    const char* name;
    const char* video;  // its file in the fixture folder
    // The steps that make it in the fixture folder, after those of the cases before it.
    std::function<void(avitest::FixtureRecipe&)> make;
    AwkwardnessCheck awkward;
    std::vector<int> alone;  // frame numbers to convert on their own with --from N --to N
    bool avi = false;
    int timeGoesBackAt = 0;  // the frame number whose time goes back first, where one does
    // Where the packets do not foresee the frames' times, so that no time can be asked for: why.
    const char* timesUnforeseen = nullptr;
};

void PrintTo(const AwkwardCase& awkward, std::ostream* out) { *out << awkward.name; }

constexpr const char* kSource = "-f lavfi -i testsrc2=size=96x64:rate=25";
// Matroska and WebM get a random identity unless made bit-exact.
constexpr const char* kSameBytes = "-fflags +bitexact";

std::string Source(const std::string& more) { return std::string(kSource) + " " + more; }

// The concat demuxer's list of files to join without decoding.
void ConcatList(avitest::FixtureRecipe& recipe, const std::vector<std::string>& parts, const std::string& list)
{
    std::string said = list + ": the list of", text;
    for (const std::string& part : parts) {
        said += " " + part;
        text += "file " + part + "\n";
    }
    recipe.Ours(said, [text, list](const std::string& folder) {
        WriteFile(folder + "/" + list, Bytes(text.begin(), text.end()));
    });
}

const std::vector<AwkwardCase>& Cases();

// The videos and the ffmpeg command's frames of each (in <video>.frames/), made once.
const std::string& Made()
{
    static const std::string folder = [] {
        avitest::FixtureRecipe recipe("awkward streams");
        for (const AwkwardCase& c : Cases()) {
            c.make(recipe);
            recipe.TheirFrames(c.video);
        }
        return recipe.Made();
    }();
    return folder;
}

std::string MadeVideo(const AwkwardCase& c) { return Made() + "/" + c.video; }
fs::path TheirFrameFile(const AwkwardCase& c, int index) { return MadeVideo(c) + ".frames/" + FrameFileName(index); }
int TheirFrameCount(const AwkwardCase& c) { return static_cast<int>(FilesIn(MadeVideo(c) + ".frames").size()); }

// Position by position (frame number - 1), the index of the ffmpeg command's frame on view
// there: outside AVI each of its frames in turn; in AVI, a chunk that carries a picture shows
// the next one, an empty chunk the one before, and the empty chunks before any show none.
std::vector<std::optional<int>> TheirFramesOnView(const AwkwardCase& c)
{
    std::vector<std::optional<int>> at;
    if (!c.avi) {
        for (int i = 0; i < TheirFrameCount(c); ++i) at.push_back(i);
        return at;
    }
    const Bytes file = ReadFile(MadeVideo(c));
    const auto idx1 = Find(ChunksBetween(file, 12, file.size()), avitest::FourCC("idx1"));
    std::optional<int> frame;
    for (std::size_t entry = idx1 ? idx1->body : 0; idx1 && entry + 16 <= idx1->body + idx1->size; entry += 16) {
        const std::uint32_t id = Le32(file, entry);
        if ((id & 0xFFFF) != ('0' | '0' << 8) || (id >> 16 != ('d' | 'c' << 8) && id >> 16 != ('d' | 'b' << 8)))
            continue;
        if (Le32(file, entry + 12) > 0) frame = frame ? *frame + 1 : 0;
        at.push_back(frame);
    }
    return at;
}

// ---- What makes each case's video awkward ----

void ExpectMorePacketsThanFrames(const AwkwardCase& c)
{
    const auto packets = ProbeNumbers(MadeVideo(c), "stream=nb_read_packets", "-count_packets");
    const auto frames = ProbeNumbers(MadeVideo(c), "stream=nb_read_frames", "-count_frames");
    ASSERT_EQ(packets.size(), 1u);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_GT(packets[0], frames[0]);
    EXPECT_EQ(frames[0], TheirFrameCount(c));
}

void ExpectDecodeTimesGoingBackOnce(const AwkwardCase& c)
{
    const auto dts = ProbeNumbers(MadeVideo(c), "packet=dts");
    int back = 0;
    for (std::size_t i = 1; i < dts.size(); ++i) back += dts[i] && dts[i - 1] && *dts[i] < *dts[i - 1];
    EXPECT_EQ(back, 1) << "times going back, in decoding order";
    EXPECT_EQ(TheirFrameCount(c), 40);
}

// Of the frames' times in the order the decoder gives them, how many equal the one before and
// how many come before it.
struct FrameTimesAgainstTheOneBefore {
    int same = 0, back = 0;
};

FrameTimesAgainstTheOneBefore FrameTimes(const AwkwardCase& c)
{
    const auto pts = ProbeNumbers(MadeVideo(c), "frame=pts");
    EXPECT_EQ(static_cast<int>(pts.size()), TheirFrameCount(c));
    FrameTimesAgainstTheOneBefore times;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        times.same += pts[i] && pts[i - 1] && *pts[i] == *pts[i - 1];
        times.back += pts[i] && pts[i - 1] && *pts[i] < *pts[i - 1];
    }
    return times;
}

void ExpectFrameTimesRepeating(const AwkwardCase& c)
{
    const FrameTimesAgainstTheOneBefore times = FrameTimes(c);
    EXPECT_EQ(times.same, 3) << "frames with the time of the one before";
    EXPECT_EQ(times.back, 0);
}

void ExpectFrameTimesGoingBack(const AwkwardCase& c)
{
    EXPECT_EQ(FrameTimes(c).back, 1) << "frames earlier than the one before";
}

void ExpectLeadingEmptyChunks(const AwkwardCase& c)
{
    // The demuxer passes over empty chunks but counts them in the first picture's time.
    const auto dts = ProbeNumbers(MadeVideo(c), "packet=dts");
    ASSERT_FALSE(dts.empty());
    EXPECT_EQ(dts[0], kLeadingEmpty);
    const std::vector<std::optional<int>> at = TheirFramesOnView(c);
    ASSERT_GT(at.size(), static_cast<std::size_t>(kLeadingEmpty));
    for (int p = 0; p < kLeadingEmpty; ++p) EXPECT_FALSE(at[p]) << p;
    EXPECT_EQ(at.back(), TheirFrameCount(c) - 1);
}

void ExpectFewerFramesThanTheHeaderSays(const AwkwardCase& c)
{
    const auto listed = ProbeNumbers(MadeVideo(c), "stream=nb_frames");
    const auto frames = ProbeNumbers(MadeVideo(c), "stream=nb_read_frames", "-count_frames");
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(listed[0], 40);
    EXPECT_LT(frames[0], 30);
    EXPECT_EQ(frames[0], TheirFrameCount(c));
}

void ExpectALargerSecondStream(const AwkwardCase& c)
{
    const std::vector<std::string> sizes = Probe(MadeVideo(c), "stream=width,height", "", "v");
    EXPECT_EQ(sizes, (std::vector<std::string>{"48,32", "96,64"}));
    const Bytes first = ReadFile(TheirFrameFile(c, 0));
    ASSERT_GE(first.size(), 26u);
    EXPECT_EQ(Le32(first, 18), 96u) << "the ffmpeg command's choice, by its width";
}

void ExpectTheFrameSizeChanging(const AwkwardCase& c)
{
    // Each frame's width and height, without what side data adds to its line.
    std::vector<std::string> sizes;
    for (const std::string& line : Probe(MadeVideo(c), "frame=width,height"))
        sizes.push_back(line.substr(0, line.find(',', line.find(',') + 1)));
    ASSERT_EQ(static_cast<int>(sizes.size()), TheirFrameCount(c));
    EXPECT_NE(sizes.front(), sizes.back());
    EXPECT_EQ(std::set<std::string>(sizes.begin(), sizes.end()).size(), 2u);
}

void ExpectThePaletteChanging(const AwkwardCase& c)
{
    // A palette with the first packet (the one of the header) and with each change.
    const std::vector<std::string> sideData = Probe(MadeVideo(c), "packet=pts:packet_side_data=side_data_type");
    int palettes = 0;
    for (const std::string& line : sideData) palettes += line.find("Palette") != std::string::npos;
    EXPECT_EQ(palettes, 1 + static_cast<int>(kPaletteChanges.size())) << ::testing::PrintToString(sideData);
    // The ffmpeg command's frames have the colours of the palette then in force (rows of
    // 32 pixels need no filling).
    ASSERT_EQ(TheirFrameCount(c), kPaletteFrames);
    for (int frame = 0; frame < kPaletteFrames; ++frame) {
        const Bytes bmp = ReadFile(TheirFrameFile(c, frame));
        const Bytes wanted = PaletteFramePixels(frame);
        ASSERT_GE(bmp.size(), 14u);
        ASSERT_LE(Le32(bmp, 10), bmp.size());
        EXPECT_EQ(Bytes(bmp.begin() + Le32(bmp, 10), bmp.end()), wanted) << "frame " << frame + 1;
    }
}

void ExpectAStandInBeforeTheFirstPicture(const AwkwardCase& c)
{
    const std::vector<std::string> flags = Probe(MadeVideo(c), "packet=flags");
    const auto shown = std::count_if(flags.begin(), flags.end(),
                                     [](const std::string& f) { return f.find('D') == std::string::npos; });
    EXPECT_EQ(TheirFrameCount(c), shown + 1) << "frames against packets not discarded";
    const Bytes first = ReadFile(TheirFrameFile(c, 0));
    ASSERT_GT(first.size(), 54u);
    EXPECT_EQ(std::set<std::uint8_t>(first.begin() + 54, first.end()), std::set<std::uint8_t>{130})
        << "the first frame the grey stand-in";
}

void ExpectTheFirstPacketNoKeyFrame(const AwkwardCase& c)
{
    const std::vector<std::string> flags = Probe(MadeVideo(c), "packet=flags");
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(flags.front().find('K'), std::string::npos) << "the first packet a key frame";
    EXPECT_LT(TheirFrameCount(c), static_cast<int>(flags.size())) << "frames against packets";
}

const std::vector<AwkwardCase>& Cases()
{
    // libvpx puts a hidden (alternate reference) frame only where it looks ahead over two
    // passes; the muxers would merge it into the next packet again (a superframe) unless told not.
    const std::string vp9 = "-c:v libvpx-vp9 -b:v 200k -auto-alt-ref 1 -lag-in-frames 25 -threads 1";
    const std::string vp9Split = " -bsf:v vp9_superframe_split -fflags +bitexact-autobsf";
    const std::string x264 = "-c:v libx264 -bf 2 -g 10 -threads 1";
    const std::string vp8 = "-c:v libvpx -b:v 200k -threads 1 " + std::string(kSameBytes);
    const std::string smallVp8 = "-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 15 " + vp8;
    static const std::vector<AwkwardCase> cases{
        {"Vp9HiddenFramesWebm",
         "hidden.webm",
         [=](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("/dev/null", Source("-frames:v 30 " + vp9 + " -pass 1 -passlogfile hidden -f null"))
                 .Ffmpeg("hidden.webm", Source("-frames:v 30 " + vp9 + " -pass 2 -passlogfile hidden" + vp9Split));
         },
         ExpectMorePacketsThanFrames,
         {3, 4, 30}},
        {"Vp9HiddenFrames10BitMatroska",
         "hidden10.mkv",
         [=](avitest::FixtureRecipe& recipe) {
             const std::string tenBit = "-frames:v 30 -pix_fmt yuv420p10le " + vp9;
             recipe.Ffmpeg("/dev/null", Source(tenBit + " -pass 1 -passlogfile hidden10 -f null"))
                 .Ffmpeg("hidden10.mkv", Source(tenBit + " -pass 2 -passlogfile hidden10" + vp9Split));
         },
         ExpectMorePacketsThanFrames,
         {3, 16, 30}},
        // Two recordings of one camera, the second's clock starting where the first's did.
        {"JoinedTsSameStart",
         "joined.ts",
         [=](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("first.ts", Source("-frames:v 20 " + x264))
                 .Ffmpeg("second.ts", Source("-vf hflip -frames:v 20 " + x264));
             recipe.Joined({"first.ts", "second.ts"}, "joined.ts");
         },
         ExpectDecodeTimesGoingBackOnce,
         {20, 21, 40},
         false,
         21},
        // ... and, the first recording's clock half a minute on, the second's going back.
        {"JoinedTsClockGoesBack",
         "joinedback.ts",
         [=](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("late.ts", Source("-vf vflip -frames:v 20 " + x264 + " -output_ts_offset 30"))
                 .Ffmpeg("early.ts", Source("-frames:v 20 " + x264));
             recipe.Joined({"late.ts", "early.ts"}, "joinedback.ts");
         },
         ExpectDecodeTimesGoingBackOnce,
         {1, 21, 40},
         false,
         21},
        // The frames shown from 0.40 s to 0.52 s all stamped 0.40 s. Lowering every decoding
        // time keeps each frame's time at or after it, as the muxer demands.
        {"MatroskaRepeatedTimestamps",
         "repeated.mkv",
         [=](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("plain.mkv", Source("-frames:v 30 " + x264 + " " + kSameBytes))
                 .Ffmpeg(
                     "repeated.mkv",
                     "-i plain.mkv -c copy -bsf:v 'setts=dts=DTS-1000:pts=if(between(PTS\\,400\\,520)\\,400\\,PTS)' " +
                         std::string(kSameBytes));
         },
         ExpectFrameTimesRepeating,
         {11, 12, 14, 30},
         false,
         12},
        // From 0.80 s on, every frame stamped 0.2 s earlier: the clock goes back by five frames.
        {"MatroskaTimestampGoesBack",
         "back.mkv",
         [=](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("plain.mkv", Source("-frames:v 30 " + x264 + " " + kSameBytes))
                 .Ffmpeg("back.mkv",
                         "-i plain.mkv -c copy -bsf:v 'setts=dts=DTS-1000:pts=if(gte(PTS\\,800)\\,PTS-200\\,PTS)' " +
                             std::string(kSameBytes));
         },
         ExpectFrameTimesGoingBack,
         {20, 21, 30},
         false,
         21},
        {"H264AviStartingWithEmptyChunks",
         "leading.avi",
         [](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("lead.mp4", Source("-frames:v 40 -c:v libx264 -bf 2 -g 12 -threads 1"))
                 .Ffmpeg("lead.avi", "-i lead.mp4 -c:v copy -time_base 1/25")
                 .Ours("leading.avi: 3 empty chunks, then lead.avi's", [](const std::string& folder) {
                     WriteLeadingEmptyAvi(fs::path(folder) / "lead.avi", fs::path(folder) / "leading.avi");
                 });
         },
         ExpectLeadingEmptyChunks,
         {kLeadingEmpty + 1, kLeadingEmpty + 2, kLeadingEmpty + 40},
         true},
        // The index first, as for the web, and then the file cut off three fifths of the way.
        {"CutOffMp4",
         "cut.mp4",
         [](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("whole.mp4",
                           Source("-frames:v 40 -c:v libx264 -bf 2 -g 12 -threads 1 -movflags +faststart"));
             recipe.CutOff("whole.mp4", "cut.mp4", 3, 5);
         },
         ExpectFewerFramesThanTheHeaderSays,
         {1, 22, 24}},
        {"CutOffMov",
         "cut.mov",
         [](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("whole.mov",
                           Source("-frames:v 40 -c:v libx264 -bf 2 -g 12 -threads 1 -movflags +faststart"));
             recipe.CutOff("whole.mov", "cut.mov", 3, 5);
         },
         ExpectFewerFramesThanTheHeaderSays,
         {1, 22, 24}},
        // Both tracks on by default, the small first one at the higher rate of bits, which is
        // not what makes the ffmpeg command choose: the larger picture does.
        {"TwoSizesMp4",
         "twosizes.mp4",
         [](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("twosizes.mp4", "-f lavfi -i testsrc2=size=48x32:rate=25:duration=0.8 "
                                           "-f lavfi -i testsrc=size=96x64:rate=25:duration=0.8 "
                                           "-map 0:v -map 1:v -c:v libx264 -bf 2 -crf:v:0 10 -crf:v:1 40 -threads 1 "
                                           "-disposition:v:0 default -disposition:v:1 default");
         },
         ExpectALargerSecondStream,
         {1, 20}},
        // Neither stream marked as the default one.
        {"TwoSizesMatroska",
         "twosizes.mkv",
         [](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("twosizes.mkv", "-f lavfi -i testsrc2=size=48x32:rate=25:duration=0.8 "
                                           "-f lavfi -i testsrc=size=96x64:rate=25:duration=0.8 "
                                           "-map 0:v -map 1:v -c:v libx264 -bf 2 -threads 1 "
                                           "-disposition:v:0 0 -disposition:v:1 0 " +
                                               std::string(kSameBytes));
         },
         ExpectALargerSecondStream,
         {1, 20}},
        // Two WebMs of different sizes joined without decoding: every frame file keeps the first
        // frame's size, the others scaled to it, as the ffmpeg command writes them.
        {"Vp8GrowsMidStream",
         "grows.webm",
         [=](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("small.webm", smallVp8).Ffmpeg("large.webm", Source("-frames:v 15 " + vp8));
             ConcatList(recipe, {"small.webm", "large.webm"}, "grows.txt");
             recipe.Ffmpeg("grows.webm", "-f concat -i grows.txt -c copy " + std::string(kSameBytes));
         },
         ExpectTheFrameSizeChanging,
         {15, 16, 30}},
        {"Vp8ShrinksMidStream",
         "shrinks.webm",
         [=](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("small.webm", smallVp8).Ffmpeg("large.webm", Source("-frames:v 15 " + vp8));
             ConcatList(recipe, {"large.webm", "small.webm"}, "shrinks.txt");
             recipe.Ffmpeg("shrinks.webm", "-f concat -i shrinks.txt -c copy " + std::string(kSameBytes));
         },
         ExpectTheFrameSizeChanging,
         {15, 16, 30}},
        {"PaletteChangingAvi",
         "palette.avi",
         [](avitest::FixtureRecipe& recipe) {
             recipe.Ours("palette.avi: 32x16 8-bit, 20 frames, all of the palette changed before frames 6 and 16, "
                         "entries 16-47 before frame 11",
                         [](const std::string& folder) { WritePaletteAvi(fs::path(folder) / "palette.avi"); });
         },
         ExpectThePaletteChanging,
         {5, 6, 11, 16, 20},
         true},
        // A copy that starts a fifth of a second in, its frames up to the next key frame kept.
        {"Mp4StartingBeforeItsFirstKeyFrame",
         "midgop.mp4",
         [](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("gop.mp4", Source("-frames:v 40 -c:v libx264 -bf 2 -g 12 -threads 1"))
                 .Ffmpeg("midgop.mp4", "-i gop.mp4 -ss 0.2 -c copy -copyinkf");
         },
         ExpectTheFirstPacketNoKeyFrame,
         {1, 2, 28}},
        // The same cut of MPEG-4 part 2, where the first picture kept leans on one left out:
        // its decoder gives a grey stand-in for that one first.
        {"Mpeg4StartingAtAPredictedPicture",
         "midgop4.mp4",
         [](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("gop4.mp4", Source("-frames:v 40 -c:v mpeg4 -bf 2 -g 12 -threads 1"))
                 .Ffmpeg("midgop4.mp4", "-i gop4.mp4 -ss 0.12 -c copy -copyinkf");
         },
         ExpectAStandInBeforeTheFirstPicture,
         {1, 2, 35},
         false,
         0,
         "the pictures before the first key frame and the stand-in have times the packets do not foresee"},
    };
    return cases;
}

class AwkwardStreams : public Avi2bmpTest, public ::testing::WithParamInterface<AwkwardCase> {
protected:
    static std::string Video() { return MadeVideo(GetParam()); }
    static fs::path TheirFrame(int index) { return TheirFrameFile(GetParam(), index); }
    static std::vector<std::optional<int>> TheirFrameAt() { return TheirFramesOnView(GetParam()); }

    // Runs the command; fails the test unless it ended well and, outside AVI, where every frame
    // the ffmpeg command gives is one to write, without calling any frame unreadable. (In AVI the
    // empty chunks before the first picture have nothing to show, and saying so is no fault. A
    // cut-off file's last picture, which the ffmpeg command cannot decode either, may be said.)
    void Convert(std::vector<std::string> options, const std::string& folder) const
    {
        options.insert(options.end(), {"--output", folder, Video()});
        const CommandResult run = Run(options);
        EXPECT_EQ(run.status, 0) << ::testing::PrintToString(options) << ": " << run.err;
        if (GetParam().avi) return;
        EXPECT_EQ(run.out.find("could not be read"), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find("could not be read"), std::string::npos) << run.err;
    }

    // Every position with a frame on view gets its file, holding that frame as the ffmpeg
    // command writes it; no other file is written.
    static void ExpectTheirFrames(const fs::path& ours)
    {
        const std::vector<std::optional<int>> at = TheirFrameAt();
        ASSERT_FALSE(at.empty());
        const int digits = FrameNameDigits(static_cast<int>(at.size()));
        std::vector<std::string> names;
        for (std::size_t p = 0; p < at.size(); ++p)
            if (at[p]) names.push_back(FrameFileName(static_cast<int>(p), digits));
        const std::vector<std::string> written = FilesIn(ours);
        EXPECT_EQ(written.size(), names.size()) << "files written against frames on view";
        EXPECT_EQ(written, names);
        std::vector<int> differing;
        for (std::size_t p = 0; p < at.size(); ++p)
            if (at[p] && ReadFile(ours / FrameFileName(static_cast<int>(p), digits)) != ReadFile(TheirFrame(*at[p])))
                differing.push_back(static_cast<int>(p) + 1);
        EXPECT_TRUE(differing.empty()) << "frames unlike the ffmpeg command's: " << ::testing::PrintToString(differing);
    }
};

// The fixture is what the case is named for, so that no test passes for want of it.
TEST_P(AwkwardStreams, TheVideoIsAwkwardAsNamed)
{
    ASSERT_GT(TheirFrameCount(GetParam()), 1);
    GetParam().awkward(GetParam());
}

// Whatever the packets and timestamps say, the frames are those the decoder gives.
TEST_P(AwkwardStreams, EveryFrameAsTheFfmpegCommandGivesIt)
{
    Convert({"--all"}, "all");
    ExpectTheirFrames("all");
}

// On one CPU the command reads in turn, on every CPU side by side or on a decoder's threads: the
// frames must not depend on it.
TEST_P(AwkwardStreams, OnOneCpuTheSameFramesAsOnEvery)
{
    {
        const OneCpu held;
        Convert({"--all"}, "one");
    }
    ExpectTheirFrames("one");
    Convert({"--all"}, "every");
    ASSERT_EQ(FilesIn("one"), FilesIn("every"));
    for (const std::string& name : FilesIn("one"))
        EXPECT_TRUE(ReadFile(fs::path("one") / name) == ReadFile(fs::path("every") / name))
            << name << " differs between one CPU and every CPU";
}

// Every Kth frame: the files --all writes at frame numbers 1, 1 + K, 1 + 2K, ..., in turn.
TEST_P(AwkwardStreams, EveryKthFrameIsTheFileOfAllThere)
{
    constexpr int k = 4;
    Convert({"--all"}, "all");
    Convert({"--all", "--every", std::to_string(k)}, "every");
    const std::vector<std::optional<int>> at = TheirFrameAt();
    const int digits = FrameNameDigits(static_cast<int>(at.size()));
    std::vector<int> wanted;  // frame numbers that --all gave a file
    for (int number = 1; number <= static_cast<int>(at.size()); number += k)
        if (fs::exists(fs::path("all") / FrameFileName(number - 1, digits))) wanted.push_back(number);
    const std::vector<std::string> written = FilesIn("every");
    ASSERT_EQ(written.size(), wanted.size());
    for (std::size_t i = 0; i < written.size(); ++i)
        EXPECT_TRUE(ReadFile(fs::path("every") / written[i]) ==
                    ReadFile(fs::path("all") / FrameFileName(wanted[i] - 1, digits)))
            << written[i] << " is not --all's file of frame " << wanted[i];
}

// One frame on its own, reached through the index or by reading up to it: the very frame the
// ffmpeg command gives there.
TEST_P(AwkwardStreams, OneFrameAloneIsTheFfmpegCommandsFrameThere)
{
    const std::vector<std::optional<int>> at = TheirFrameAt();
    for (const int number : GetParam().alone) {
        ASSERT_LE(number, static_cast<int>(at.size()));
        ASSERT_TRUE(at[number - 1]) << number;
        const std::string folder = "frame" + std::to_string(number);
        Convert({"--from", std::to_string(number), "--to", std::to_string(number)}, folder);
        if (FilesIn(folder) != Numbered(1)) {
            ADD_FAILURE() << "frame " << number << " alone gave " << ::testing::PrintToString(FilesIn(folder));
            continue;
        }
        EXPECT_TRUE(ReadFile(fs::path(folder) / "0001.bmp") == ReadFile(TheirFrame(*at[number - 1])))
            << "frame " << number << " alone is not the ffmpeg command's frame there";
    }
}

// A time names the frame on view then, the one its frame number names, at 25 frames a second;
// where times go back it names none, and is refused with the frame where they do.
TEST_P(AwkwardStreams, ATimeNamesTheFrameOnViewThenOrIsRefused)
{
    if (GetParam().avi) GTEST_SKIP() << "an AVI file's times are its steady rate's";
    if (const char* why = GetParam().timesUnforeseen) GTEST_SKIP() << why;
    const CommandResult byTime = Run({"--from", "0.2s", "--to", "0.2s", "--output", "bytime", Video()});
    if (const int back = GetParam().timeGoesBackAt) {
        EXPECT_EQ(byTime.status, 2);
        EXPECT_NE(byTime.err.find("its frames' times go back at frame " + std::to_string(back) + ","),
                  std::string::npos)
            << byTime.err;
        EXPECT_FALSE(fs::exists("bytime"));
        return;
    }
    ASSERT_EQ(byTime.status, 0) << byTime.err;
    Convert({"--from", "6", "--to", "6"}, "bynumber");
    EXPECT_EQ(FilesIn("bytime"), Numbered(1));
    EXPECT_TRUE(ReadFile(fs::path("bytime") / "0001.bmp") == ReadFile(fs::path("bynumber") / "0001.bmp"));
}

// A screen capture's chunk for "nothing changed": two bytes that the TechSmith decoder takes
// without a picture of its own (its zlib stream does not even start), where the picture before
// stays on view. The ffmpeg command writes no frame for it; in the window's positions it is a
// frame, the one before, and nothing could not be read.
Bytes StoredZlib(const Bytes& data)
{
    Bytes out{0x78, 0x01, 0x01};  // zlib header, then one final stored block
    const auto length = static_cast<std::uint16_t>(data.size());
    for (const std::uint16_t half : {length, static_cast<std::uint16_t>(~length)}) {
        out.push_back(static_cast<std::uint8_t>(half & 0xFF));
        out.push_back(static_cast<std::uint8_t>(half >> 8));
    }
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>((b << 16 | a) >> shift));
    return out;
}

// A whole picture of one colour in the 24-bit run lengths of Microsoft RLE: a run a row, then
// the end of the row; the end of the picture last.
Bytes OneColourPicture(int width, int height, std::array<std::uint8_t, 3> blueGreenRed)
{
    Bytes runs;
    for (int row = 0; row < height; ++row) {
        runs.push_back(static_cast<std::uint8_t>(width));
        runs.insert(runs.end(), blueGreenRed.begin(), blueGreenRed.end());
        runs.insert(runs.end(), {0, 0});
    }
    runs.insert(runs.end(), {0, 1});
    return StoredZlib(runs);
}

class ScreenCapture : public Avi2bmpTest { };

TEST_F(ScreenCapture, UnchangedChunksRepeatTheFrameBeforeUnsaid)
{
    constexpr int kWidth = 48, kHeight = 16;
    const MoviChunk unchanged{avitest::FourCC("00dc"), {0, 0}, 0};
    const auto picture = [&](std::array<std::uint8_t, 3> colour, std::uint32_t flags) {
        return MoviChunk{avitest::FourCC("00dc"), OneColourPicture(kWidth, kHeight, colour), flags};
    };
    const std::vector<MoviChunk> chunks{picture({0, 0, 255}, kKeyFrame), unchanged, unchanged,
                                        picture({0, 255, 0}, 0),         unchanged, picture({255, 0, 0}, 0)};
    WriteFile("capture.avi",
              AviOfChunks(kWidth, kHeight, avitest::BitmapFormat(kWidth, kHeight, 24, avitest::FourCC("tscc")),
                          avitest::FourCC("tscc"), chunks));
    ASSERT_TRUE(avitest::WritePassthroughFrames("capture.avi", "theirs"));
    ASSERT_EQ(FilesIn("theirs").size(), 3u);  // the pictures alone
    const std::vector<int> theirFrameOfFile{1, 1, 1, 2, 2, 3};
    for (const bool oneCpu : {false, true}) {
        const std::string folder = oneCpu ? "one" : "every";
        CommandResult run;
        if (oneCpu) {
            const OneCpu held;
            run = Run({"--output", folder, "capture.avi"});
        } else {
            run = Run({"--output", folder, "capture.avi"});
        }
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, Converted("capture.avi", 6, folder)) << folder;
        EXPECT_EQ(run.err, "") << folder;
        ASSERT_EQ(FilesIn(folder), Numbered(6));
        for (int file = 1; file <= 6; ++file)
            EXPECT_TRUE(ReadFile(fs::path(folder) / FrameFileName(file - 1)) ==
                        ReadFile(fs::path("theirs") / FrameFileName(theirFrameOfFile[file - 1] - 1)))
                << folder << ": file " << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, AwkwardStreams, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

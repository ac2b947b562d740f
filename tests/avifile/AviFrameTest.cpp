// Frames by position, against the bytes we wrote or against ffmpeg's own decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "AviWriter.h"
#include "FrameChecks.h"
#include "OpenedVideo.h"
#include "ScratchFolder.h"
#include "Vfw.h"
#include "VfwHandles.h"
#include "VideoFixtures.h"

using namespace avitest;

namespace {

struct CodecCase {
    const char* name;
    int frames;
    const char* options;
};

const CodecCase kCodecs[] = {
    {"MotionJpeg", 30, "-c:v mjpeg -q:v 3"},
    {"Mpeg4WithBFrames", 40, "-c:v mpeg4 -bf 2 -g 12 -q:v 4"},
    {"H264LongKeyFrameGap", 100,
     "-c:v libx264 -preset veryfast -g 60 -keyint_min 60 -sc_threshold 0 -bf 3 -pix_fmt yuv420p"},
    // The same on x264's own count of threads for 8 CPUs (8 x 3 / 2, cut to one for each two rows
    // of macroblocks: 7 for 240 rows), whose bytes left the reader unable to give frame 0 again
    // after damage and jumps. Written out apart, so that they stay those bytes: at 7 threads x264
    // wrote them in every run, on 1, 2 or 8 CPUs.
    {"H264OnSevenThreads", 100,
     "-c:v libx264 -preset veryfast -g 60 -keyint_min 60 -sc_threshold 0 -bf 3 -pix_fmt yuv420p -threads 7"},
    {"HuffYuv", 10, "-c:v huffyuv -pix_fmt yuv422p"},
};
// Names the case in test listings, rather than its bytes.
void PrintTo(const CodecCase& codec, std::ostream* out) { *out << codec.name; }

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The ffmpeg-made videos and ffmpeg's own frames of them, made once for all the tests here.
class Videos {
public:
    static Videos& Get()
    {
        static Videos videos;
        return videos;
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + VideoOf(name); }
    // Read when first asked for: each test process wants one or two of them.
    const std::vector<Bytes>& Reference(const std::string& name)
    {
        if (!reference_.contains(name))
            for (const ReferenceRequest& request : References())
                if (std::filesystem::path(request.frames).stem() == name)
                    reference_[name] = ReadReferenceFrames(folder_, request);
        return reference_.at(name);
    }

    static constexpr const char* kAudioFirst = "AudioFirst";  // an audio stream before the video
    static constexpr const char* kLarge = "Large";  // 640 x 480 Motion JPEG
    static constexpr const char* kHalfSize = "MotionJpegAt160x120";

private:
    // Outputs of one input each stop at their own frame count; an audio stream needs inputs that
    // end by themselves, so that file takes a run of its own.
    Videos()
    {
        FfmpegArguments videos = Options(TestSource(kWidth, kHeight));
        for (const CodecCase& codec : kCodecs)
            videos.Options("-map 0:v -frames:v " + std::to_string(codec.frames) + " " + codec.options)
                .File(VideoOf(codec.name));
        videos.Options("-map 0:v -frames:v 2 -s 640x480 -c:v mjpeg").File(VideoOf(kLarge));
        folder_ = FixtureRecipe("videos of several codecs")
                      .Ffmpeg(videos)
                      .Ffmpeg(VideoOf(kAudioFirst), "-f lavfi -i sine=sample_rate=8000:duration=0.48 " +
                                                        TestSource(kWidth, kHeight) +
                                                        ":duration=0.48 -map 0:a -map 1:v -c:a pcm_s16le -c:v mjpeg")
                      .ReferenceFrames(References())
                      .Made();
    }

    static std::string VideoOf(const std::string& name) { return name + ".avi"; }

    static std::vector<ReferenceRequest> References()
    {
        std::vector<ReferenceRequest> requests;
        for (const CodecCase& codec : kCodecs)
            requests.push_back({VideoOf(codec.name), kWidth, kHeight, codec.name + std::string(".bgr24")});
        requests.push_back({VideoOf(kAudioFirst), kWidth, kHeight, kAudioFirst + std::string(".bgr24")});
        requests.push_back({VideoOf("MotionJpeg"), 160, 120, kHalfSize + std::string(".bgr24")});
        return requests;
    }

    std::string folder_;
    std::map<std::string, std::vector<Bytes>> reference_;
};

class AviFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AVIFileInit(); }
    static void TearDownTestSuite() { AVIFileExit(); }

    std::string Write(const std::string& name, const Bytes& bytes) { return folder.Write(name, bytes); }

    ScratchFolder folder;
};

class CodecFrames : public AviFrames, public ::testing::WithParamInterface<CodecCase> { };

TEST_P(CodecFrames, EveryFrameInOrderMatchesFfmpeg)
{
    const auto& reference = Videos::Get().Reference(GetParam().name);
    OpenedVideo video(Videos::Get().Path(GetParam().name));
    ASSERT_TRUE(video.HasReader());
    ASSERT_EQ(video.Length(), GetParam().frames);
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(GetParam().frames));
    EXPECT_TRUE(FramesMatch(video, reference, AllPositions(video), Reading::WithANewReaderEach));
}

TEST_P(CodecFrames, FramesInAnyOrderMatchFfmpeg)
{
    const auto& reference = Videos::Get().Reference(GetParam().name);
    OpenedVideo video(Videos::Get().Path(GetParam().name));
    ASSERT_TRUE(video.HasReader());
    std::vector<int> order(static_cast<std::size_t>(video.Length()));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    order.resize(std::min<std::size_t>(order.size(), 30));  // jumps enough, in little time
    EXPECT_TRUE(FramesMatch(video, reference, order));
}

INSTANTIATE_TEST_SUITE_P(Codecs, CodecFrames, ::testing::ValuesIn(kCodecs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AviFrames, H264JumpsBackOverTheLongKeyFrameGap)
{
    const auto& reference = Videos::Get().Reference("H264LongKeyFrameGap");
    OpenedVideo video(Videos::Get().Path("H264LongKeyFrameGap"));
    ASSERT_TRUE(video.HasReader());
    EXPECT_TRUE(FramesMatch(video, reference, {58, 59, 60, 61, 99, 1, 0, 59, 62, 30}));
}

TEST_F(AviFrames, UncompressedFramesComeBackByteForByte)
{
    OpenedVideo video(Write("raw.avi", WriteAvi(UncompressedFile(321, 240, 4))));
    ASSERT_TRUE(video.HasReader());
    for (int position : {0, 1, 3, 2, 0}) {
        const BITMAPINFOHEADER* dib = video.Frame(position);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->biSize, 40u);
        EXPECT_EQ(dib->biWidth, 321);
        EXPECT_EQ(dib->biHeight, 240);
        EXPECT_EQ(dib->biBitCount, 24);
        EXPECT_EQ(dib->biCompression, BI_RGB);
        ASSERT_EQ(dib->biSizeImage, 231360u);  // rows of 964 bytes: 963 of pixels, 1 of fill
        const Bytes expected = PatternFrame(321, 240, position);
        EXPECT_EQ(std::memcmp(OpenedVideo::Pixels(dib), expected.data(), expected.size()), 0) << "frame " << position;
    }
}

// Frames taken into memory of the caller's own are the frames GetFrame gives, whatever the
// decoder's threads; the index tells which streams' frames stand alone.
TEST_F(AviFrames, FramesIntoTheCallersMemory)
{
    const std::pair<const char*, bool> videos[] = {
        {"MotionJpeg", true}, {"HuffYuv", true}, {"Mpeg4WithBFrames", false}, {"H264LongKeyFrameGap", false}};
    for (const auto& [name, standAlone] : videos) {
        OpenedVideo shared(Videos::Get().Path(name));
        ASSERT_TRUE(shared.HasReader()) << name;
        EXPECT_EQ(AVIStreamEveryFrameKey(shared.Stream()), standAlone) << name;
        EXPECT_FALSE(AVIStreamSetDecoderThreads(shared.Stream(), 1)) << name;  // its decoder is made already
        avifile::AviFilePtr file;
        avifile::AviStreamPtr stream;
        ASSERT_EQ(AVIFileOpenA(Owned(file), Videos::Get().Path(name).c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile),
                  AVIERR_OK);
        ASSERT_EQ(AVIFileGetStream(file.get(), Owned(stream), streamtypeVIDEO, 0), AVIERR_OK);
        EXPECT_TRUE(AVIStreamSetDecoderThreads(stream.get(), 1));
        const avifile::GetFramePtr reader(AVIStreamGetFrameOpen(stream.get(), &shared.wanted));
        ASSERT_NE(reader, nullptr) << name;
        Bytes pixels(static_cast<std::size_t>(kWidth) * 3 * kHeight, 0xA5);
        for (int position : {0, 1, 7, 3, shared.Length() - 1}) {
            const BITMAPINFOHEADER* dib = shared.Frame(position);
            ASSERT_NE(dib, nullptr) << name << " frame " << position;
            ASSERT_TRUE(AVIStreamGetFrameInto(reader.get(), position, pixels.data())) << name << " frame " << position;
            EXPECT_EQ(std::memcmp(OpenedVideo::Pixels(dib), pixels.data(), pixels.size()), 0)
                << name << " frame " << position;
        }
        EXPECT_FALSE(AVIStreamGetFrameInto(reader.get(), shared.Length(), pixels.data()));
    }
    // Without an index nothing says so.
    AviSpec unindexed = UncompressedFile(8, 4, 3);
    unindexed.index = false;
    OpenedVideo video(Write("unindexed.avi", WriteAvi(unindexed)));
    EXPECT_FALSE(AVIStreamEveryFrameKey(video.Stream()));
    OpenedVideo indexed(Write("indexed.avi", WriteAvi(UncompressedFile(8, 4, 3))));
    EXPECT_TRUE(AVIStreamEveryFrameKey(indexed.Stream()));
}

// Frames held apart from their reader keep their pixels while it decodes on, and convert on
// another thread even once it is closed; frame-threaded decoders reuse their pictures soonest.
TEST_F(AviFrames, HeldFramesConvertLaterOnAnotherThread)
{
    for (const char* name : {"MotionJpeg", "Mpeg4WithBFrames", "H264LongKeyFrameGap"}) {
        OpenedVideo expected(Videos::Get().Path(name));
        ASSERT_TRUE(expected.HasReader()) << name;
        std::vector<std::pair<int, avifile::DecodedFramePtr>> held;
        {
            avifile::AviFilePtr file;
            avifile::AviStreamPtr stream;
            ASSERT_EQ(AVIFileOpenA(Owned(file), Videos::Get().Path(name).c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile),
                      AVIERR_OK);
            ASSERT_EQ(AVIFileGetStream(file.get(), Owned(stream), streamtypeVIDEO, 0), AVIERR_OK);
            const avifile::GetFramePtr reader(AVIStreamGetFrameOpen(stream.get(), &expected.wanted));
            ASSERT_NE(reader, nullptr) << name;
            for (int position : {0, 1, 2, 7, 3, expected.Length() - 1}) {
                held.emplace_back(position, AVIStreamGetDecodedFrame(reader.get(), position));
                ASSERT_NE(held.back().second, nullptr) << name << " frame " << position;
            }
            EXPECT_EQ(avifile::DecodedFramePtr(AVIStreamGetDecodedFrame(reader.get(), expected.Length())), nullptr)
                << name;
        }  // the reader, its stream and its file closed; the frames still held

        std::vector<Bytes> pixels(held.size(), Bytes(static_cast<std::size_t>(kWidth) * 3 * kHeight, 0xA5));
        std::vector<bool> converted(held.size());
        std::thread([&] {
            for (std::size_t i = 0; i < held.size(); ++i)
                converted[i] = AVIDecodedFrameConvertInto(held[i].second.get(), pixels[i].data());
        }).join();
        for (std::size_t i = 0; i < held.size(); ++i) {
            const int position = held[i].first;
            EXPECT_TRUE(converted[i]) << name << " frame " << position;
            const BITMAPINFOHEADER* dib = expected.Frame(position);
            ASSERT_NE(dib, nullptr) << name << " frame " << position;
            EXPECT_EQ(std::memcmp(OpenedVideo::Pixels(dib), pixels[i].data(), pixels[i].size()), 0)
                << name << " frame " << position;
        }
    }
    Bytes pixels(16, 0xA5);
    EXPECT_FALSE(AVIDecodedFrameConvertInto(nullptr, pixels.data()));
    AVIDecodedFrameRelease(nullptr);
}

TEST_F(AviFrames, VideoAfterAnAudioStream)
{
    const auto& reference = Videos::Get().Reference(Videos::kAudioFirst);
    OpenedVideo video(Videos::Get().Path(Videos::kAudioFirst));
    ASSERT_TRUE(video.HasReader());
    ASSERT_EQ(static_cast<std::size_t>(video.Length()), reference.size());
    EXPECT_TRUE(FramesMatch(video, reference, AllPositions(video)));
}

TEST_F(AviFrames, EmptyChunksRepeatTheFrameBefore)
{
    const Bytes a = PatternFrame(8, 4, 0), b = PatternFrame(8, 4, 1), c = PatternFrame(8, 4, 2);
    AviSpec spec = UncompressedFile(8, 4, 0);
    spec.streams[0].chunks = {{}, a, b, {}, {}, c, {}};
    OpenedVideo video(Write("gaps.avi", WriteAvi(spec)));
    ASSERT_TRUE(video.HasReader());
    EXPECT_EQ(video.Frame(0), nullptr);  // nothing comes before it to repeat
    const std::pair<int, const Bytes*> expected[] = {{1, &a}, {2, &b}, {3, &b}, {4, &b},
                                                     {5, &c}, {6, &c}, {3, &b}, {1, &a}};
    for (const auto& [position, frame] : expected) {
        const BITMAPINFOHEADER* dib = video.Frame(position);
        ASSERT_NE(dib, nullptr) << "frame " << position;
        EXPECT_EQ(std::memcmp(OpenedVideo::Pixels(dib), frame->data(), frame->size()), 0) << "frame " << position;
    }
}

// A first frame that does not decode must not shift the frames after it.
TEST_F(AviFrames, UndecodableFirstFrameLeavesTheOthersInPlace)
{
    const Bytes a = PatternFrame(8, 4, 1), b = PatternFrame(8, 4, 2);
    AviSpec spec = UncompressedFile(8, 4, 0);
    spec.streams[0].chunks = {Bytes(10, 7), a, b};
    OpenedVideo video(Write("bad-first.avi", WriteAvi(spec)));
    ASSERT_TRUE(video.HasReader());
    EXPECT_EQ(video.Frame(0), nullptr);
    const std::pair<int, const Bytes*> expected[] = {{1, &a}, {2, &b}, {1, &a}};
    for (const auto& [position, frame] : expected) {
        const BITMAPINFOHEADER* dib = video.Frame(position);
        ASSERT_NE(dib, nullptr) << "frame " << position;
        EXPECT_EQ(std::memcmp(OpenedVideo::Pixels(dib), frame->data(), frame->size()), 0) << "frame " << position;
    }
}

TEST_F(AviFrames, NoFrameOutsideTheStream)
{
    AviSpec spec = UncompressedFile(8, 4, 3);
    spec.totalFrames = 6;  // the file claims more than its stream holds
    OpenedVideo video(Write("short.avi", WriteAvi(spec)));
    ASSERT_TRUE(video.HasReader());
    for (long position : {-1L, 3L, 5L, 1L << 30}) EXPECT_EQ(video.Frame(position), nullptr) << position;
    EXPECT_NE(video.Frame(2), nullptr);
}

TEST_F(AviFrames, NoReaderWithoutADecoderOrForAnotherFormat)
{
    AviSpec unknown = UncompressedFile(8, 4, 0);
    unknown.streams[0].handler = FourCC("ZZZZ");
    unknown.streams[0].format = BitmapFormat(8, 4, 24, FourCC("ZZZZ"));
    unknown.streams[0].chunks = {Bytes(100, 1), Bytes(100, 2)};
    OpenedVideo noDecoder(Write("unknown.avi", WriteAvi(unknown)));
    ASSERT_NE(noDecoder.Stream(), nullptr);
    EXPECT_FALSE(noDecoder.HasReader());

    OpenedVideo video(Write("raw.avi", WriteAvi(UncompressedFile(8, 4, 1))));
    ASSERT_TRUE(video.HasReader());
    const auto refused = [&](auto change) {
        BITMAPINFOHEADER wanted = video.wanted;
        change(wanted);
        return AVIStreamGetFrameOpen(video.Stream(), &wanted) == nullptr;
    };
    EXPECT_TRUE(refused([](BITMAPINFOHEADER& w) { w.biBitCount = 32; }));
    EXPECT_TRUE(refused([](BITMAPINFOHEADER& w) { w.biCompression = FourCC("MJPG"); }));
    EXPECT_TRUE(refused([](BITMAPINFOHEADER& w) { w.biHeight = -4; }));
    EXPECT_TRUE(refused([](BITMAPINFOHEADER& w) { w.biWidth = 16385; }));
    EXPECT_EQ(AVIStreamGetFrameOpen(video.Stream(), nullptr), nullptr);
}

TEST_F(AviFrames, ScalesToTheWantedSize)
{
    const auto& reference = Videos::Get().Reference(Videos::kHalfSize);
    OpenedVideo video(Videos::Get().Path("MotionJpeg"), 160, 120);
    ASSERT_TRUE(video.HasReader());
    const BITMAPINFOHEADER* dib = video.Frame(3);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->biWidth, 160);
    EXPECT_EQ(dib->biHeight, 120);
    EXPECT_EQ(dib->biSizeImage, 160u * 3 * 120);
    EXPECT_TRUE(FramesMatch(video, reference, {3}));
}

// ---- Widths the scaler's vector code cannot write straight into DIB rows ----

struct WidthCase {
    const char* name;
    const char* made;  // the video's own size
    int width;  // the frames asked for
    int height;
    const char* options;
};

// The vector code writes 16 pixels at a time: widths of 1 to 6 past a multiple of 8 lost their
// last columns, other widths that are no multiple of 16 wrote over the first pixels of the row
// before and past the caller's block. 96 is a control; an odd height, a scaled frame and
// uncompressed rows take other paths of the scaler.
const WidthCase kWidthCases[] = {
    {"Mpeg4At96", "96x16", 96, 16, "-c:v mpeg4"},
    {"Mpeg4At98", "98x16", 98, 16, "-c:v mpeg4"},
    {"Mpeg4At100", "100x16", 100, 16, "-c:v mpeg4"},
    {"Mpeg4At104", "104x16", 104, 16, "-c:v mpeg4"},
    {"Mpeg4At854", "854x16", 854, 16, "-c:v mpeg4"},
    {"MotionJpeg422At101", "101x16", 101, 16, "-c:v mjpeg -pix_fmt yuvj422p"},
    {"MotionJpeg422At854", "854x16", 854, 16, "-c:v mjpeg -pix_fmt yuvj422p"},
    {"MotionJpeg422At98x15", "98x15", 98, 15, "-c:v mjpeg -pix_fmt yuvj422p"},
    {"MotionJpegScaledTo98x15", "320x16", 98, 15, "-c:v mjpeg"},
    {"UncompressedAt854", "854x16", 854, 16, "-c:v rawvideo -pix_fmt bgr24"},
};
void PrintTo(const WidthCase& width, std::ostream* out) { *out << width.name; }

constexpr int kWidthFrames = 3;
// Bytes past the caller's block, and the mark they and its row fill carry.
constexpr std::size_t kMarked = 64;
constexpr std::uint8_t kMark = 0xA5;

class WidthVideos {
public:
    static WidthVideos& Get()
    {
        static WidthVideos videos;
        return videos;
    }
    std::string Path(const WidthCase& c) const { return folder_ + "/" + c.name + ".avi"; }
    std::vector<Bytes> Reference(const WidthCase& c) const { return ReadReferenceFrames(folder_, Request(c)); }

private:
    // testsrc, not testsrc2, which rounds odd widths down.
    WidthVideos()
    {
        FixtureRecipe recipe("videos of odd widths");
        std::vector<ReferenceRequest> requests;
        for (const WidthCase& c : kWidthCases) {
            recipe.Ffmpeg(c.name + std::string(".avi"), std::string("-f lavfi -i testsrc=size=") + c.made +
                                                            ":rate=25 -frames:v " + std::to_string(kWidthFrames) + " " +
                                                            c.options);
            requests.push_back(Request(c));
        }
        folder_ = recipe.ReferenceFrames(requests).Made();
    }

    static ReferenceRequest Request(const WidthCase& c)
    {
        return {c.name + std::string(".avi"), c.width, c.height, c.name + std::string(".bgr24")};
    }

    std::string folder_;
};

class WidthFrames : public AviFrames, public ::testing::WithParamInterface<WidthCase> { };

// Through each way out of the layer: its own DIB, the caller's memory, a held frame. The
// caller's block lies in memory with bytes marked around it, which must stay as they were.
TEST_P(WidthFrames, EveryColumnAsFfmpegConvertsIt)
{
    const WidthCase& c = GetParam();
    const std::vector<Bytes> reference = WidthVideos::Get().Reference(c);
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(kWidthFrames));
    OpenedVideo video(WidthVideos::Get().Path(c), c.width, c.height);
    ASSERT_TRUE(video.HasReader());
    ASSERT_EQ(video.Length(), kWidthFrames);
    EXPECT_TRUE(FramesMatch(video, reference, AllPositions(video)));
    const avifile::GetFramePtr reader = video.NewReader();
    ASSERT_NE(reader, nullptr);

    const std::size_t stride = (static_cast<std::size_t>(c.width) * 3 + 3) / 4 * 4;
    const std::size_t block = stride * static_cast<std::size_t>(c.height);
    const auto marksKept = [&](const Bytes& memory) {
        for (std::size_t row = 0; row < static_cast<std::size_t>(c.height); ++row)
            for (std::size_t at = row * stride + static_cast<std::size_t>(c.width) * 3; at < (row + 1) * stride; ++at)
                if (memory[at] != kMark) return false;
        return std::all_of(memory.begin() + static_cast<std::ptrdiff_t>(block), memory.end(),
                           [](std::uint8_t byte) { return byte == kMark; });
    };

    for (int position = 0; position < kWidthFrames; ++position) {
        Bytes into(block + kMarked, kMark);
        ASSERT_TRUE(AVIStreamGetFrameInto(reader.get(), position, into.data())) << "frame " << position;
        EXPECT_LE(LargestDifference(into.data(), reference[position], c.width, c.height), kTolerance)
            << "frame " << position;
        EXPECT_TRUE(marksKept(into)) << "frame " << position;

        const avifile::DecodedFramePtr held(AVIStreamGetDecodedFrame(reader.get(), position));
        ASSERT_NE(held, nullptr) << "frame " << position;
        Bytes converted(block + kMarked, kMark);
        EXPECT_TRUE(AVIDecodedFrameConvertInto(held.get(), converted.data())) << "frame " << position;
        EXPECT_EQ(converted, into) << "frame " << position;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, WidthFrames, ::testing::ValuesIn(kWidthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Damaged files: nothing may crash or hang, and what is intact still decodes ----

TEST_F(AviFrames, TruncatedFileGivesTheFramesBeforeTheCut)
{
    const auto& reference = Videos::Get().Reference("MotionJpeg");
    Bytes file = ReadFile(Videos::Get().Path("MotionJpeg"));
    file.resize(file.size() / 2);
    OpenedVideo video(Write("cut.avi", file));
    ASSERT_TRUE(video.HasReader());
    EXPECT_TRUE(FramesMatch(video, reference, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(video.Frame(29), nullptr);
    EXPECT_NE(video.Frame(5), nullptr);  // and back again
}

// Videos of kCodecs whose frames lean on others, so that damage reaches past its own frame.
class DamagedFrameData : public AviFrames, public ::testing::WithParamInterface<const char*> { };

TEST_P(DamagedFrameData, NeverCrashesAndFrameZeroStillDecodes)
{
    const char* name = GetParam();
    const Bytes original = ReadFile(Videos::Get().Path(name));
    std::mt19937 random(11);
    for (int round = 0; round < 2; ++round) {
        Bytes file = original;
        // The second half only: the header and the first frames stay intact.
        for (int i = 0; i < 40; ++i)
            file[file.size() / 2 + random() % (file.size() / 2)] = static_cast<std::uint8_t>(random());
        OpenedVideo video(Write("damaged.avi", file));
        ASSERT_TRUE(video.HasReader()) << "round " << round;
        for (int position = 0; position < video.Length(); ++position) video.Frame(position);
        for (int i = 0; i < 10; ++i) video.Frame(static_cast<long>(random() % static_cast<unsigned>(video.Length())));
        EXPECT_TRUE(FramesMatch(video, Videos::Get().Reference(name), {0})) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, DamagedFrameData,
                         ::testing::Values("Mpeg4WithBFrames", "H264LongKeyFrameGap", "H264OnSevenThreads"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(AviFrames, DamagedHeadersNeverCrash)
{
    const Bytes original = ReadFile(Videos::Get().Path("MotionJpeg"));
    std::mt19937 random(5);
    int opened = 0;
    for (int round = 0; round < 60; ++round) {
        Bytes file = original;
        for (int i = 0; i < 3; ++i) file[random() % 2048] = static_cast<std::uint8_t>(random());
        OpenedVideo video(Write("damaged.avi", file));
        if (!video.HasReader()) continue;
        ++opened;
        for (long position : {0L, 1L, 29L, 2L}) video.Frame(position);
    }
    EXPECT_GT(opened, 0);  // most damage falls where nothing reads it
}

// A picture that claims to be larger than its stream's header is never decoded: the decoder
// may allocate no more than the frame size that was accepted.
TEST_F(AviFrames, PictureLargerThanItsHeaderIsRefused)
{
    Bytes file = ReadFile(Videos::Get().Path(Videos::kLarge));
    // Both headers shrink to 64 x 48, so that only the pictures themselves claim 640 x 480.
    const auto avih = std::search(file.begin(), file.end(), std::begin("avih"), std::end("avih") - 1);
    ASSERT_NE(avih, file.end());
    avih[40] = 64;  // dwWidth 640 -> 64
    avih[41] = 0;
    avih[44] = 48;  // dwHeight 480 -> 48
    avih[45] = 0;
    const auto strf = std::search(file.begin(), file.end(), std::begin("strf"), std::end("strf") - 1);
    ASSERT_NE(strf, file.end());
    strf[12] = 64;  // biWidth 640 -> 64
    strf[13] = 0;
    strf[16] = 48;  // biHeight 480 -> 48
    strf[17] = 0;
    OpenedVideo video(Write("claims-small.avi", file), 64, 48);
    ASSERT_TRUE(video.HasReader());
    EXPECT_EQ(video.Frame(0), nullptr);
    EXPECT_EQ(video.Frame(1), nullptr);
}

}  // namespace

// TMyAVI: what an open publishes, which opens fail, and what GetFrame leaves in its target.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "AviWriter.h"
#include "Graphics.h"
#include "ModalBoxes.h"
#include "Playvideo.h"
#include "RemuxedVideos.h"
#include "ScratchFolder.h"
#include "VideoFixtures.h"

using namespace avitest;

namespace {

constexpr const char* kNoDecoderText = "ERROR: AVIStreamGetFrameOpen( ) can't find a decompressor.";
constexpr const char* kNoDecoderCaption = "Can't find decoder!";

Bytes PixelBlock(const TBitmap& bitmap)
{
    const std::uint8_t* start = bitmap.ScanLine(bitmap.Height() - 1);  // the bottom row comes first
    return Bytes(start, start + TBitmap::RowStride(bitmap.Width()) * static_cast<std::size_t>(bitmap.Height()));
}

// A small picture of its own, to tell whether GetFrame touched the target.
void MarkTarget(TBitmap& target)
{
    target.SetPixelFormat(TPixelFormat::pf24bit);
    target.SetWidth(3);
    target.SetHeight(2);
    for (int row = 0; row < 2; ++row) std::memset(target.ScanLine(row), 0x5A + row, 9);
}

bool StillMarked(const TBitmap& target)
{
    TBitmap marked;
    MarkTarget(marked);
    return target.Width() == 3 && target.Height() == 2 && PixelBlock(target) == PixelBlock(marked);
}

AviSpec WithRate(std::uint32_t rate, std::uint32_t scale)
{
    AviSpec spec = UncompressedFile(8, 4, 2);
    spec.streams[0].rate = rate;
    spec.streams[0].scale = scale;
    return spec;
}

AviSpec UnknownCodec()
{
    AviSpec spec = UncompressedFile(8, 4, 0);
    spec.streams[0].handler = FourCC("ZZZZ");
    spec.streams[0].format = BitmapFormat(8, 4, 24, FourCC("ZZZZ"));
    spec.streams[0].chunks = {Bytes(100, 1), Bytes(100, 2)};
    return spec;
}

class TMyAviTest : public ::testing::Test {
public:
    std::string Write(const std::string& name, const AviSpec& spec)
    {
        const std::string path = folder / name;
        WriteFile(path, WriteAvi(spec));
        return path;
    }

    // GetFrame left the marked target alone, said that it gave no frame, and showed no box.
    void ExpectNothingHappensAt(int index)
    {
        TBitmap target;
        MarkTarget(target);
        ModalBoxRecorder boxes;
        reader.GetFrame(&target, index);
        EXPECT_TRUE(StillMarked(target)) << "index " << index;
        EXPECT_TRUE(reader.LastFrameMissing) << "index " << index;
        EXPECT_TRUE(boxes.boxes().empty()) << "index " << index;
    }

    ScratchFolder folder;
    TMyAVI reader;
};

TEST_F(TMyAviTest, StartsWithNoFile)
{
    EXPECT_TRUE(CLSID_AVIFile == reader.HandlerClsid);
    EXPECT_FALSE(reader.AviFile);
    EXPECT_FALSE(reader.VideoStream);
    EXPECT_EQ(reader.FrameCount, 0);
    EXPECT_EQ(reader.FrameFormat->biSize, 40u);
    EXPECT_EQ(reader.FrameFormat->biPlanes, 1);
    EXPECT_EQ(reader.FrameFormat->biBitCount, 24);
    EXPECT_EQ(reader.FrameFormat->biCompression, BI_RGB);
    EXPECT_EQ(reader.FrameBitmap->PixelFormat(), TPixelFormat::pf24bit);
    ExpectNothingHappensAt(0);
}

TEST_F(TMyAviTest, TheProgramsReaderIsMadeAtStartUp)
{
    ASSERT_NE(VideoReader, nullptr);
    EXPECT_FALSE(VideoReader->AviFile);
    EXPECT_EQ(VideoReader->FrameCount, 0);
}

TEST_F(TMyAviTest, OpenPublishesTheFirstVideoStreamWithTheFilesValues)
{
    AviSpec spec = UncompressedFile(321, 240, 3);
    spec.totalFrames = 7;  // the file's length, not the stream's, is the frame count
    spec.streams[0].rate = 30000;
    spec.streams[0].scale = 1001;
    spec.streams.insert(spec.streams.begin(), PcmAudio(3));
    ASSERT_TRUE(reader.OpenAVIFile(Write("clip.avi", spec)));
    EXPECT_EQ(reader.VideoWidth, 321);
    EXPECT_EQ(reader.VideoHeight, 240);
    EXPECT_EQ(reader.FrameCount, 7);
    EXPECT_EQ(reader.FramesPerSecond, 29);
    EXPECT_EQ(reader.StreamInfo->dwLength, 3u);
    EXPECT_EQ(reader.FrameFormat->biWidth, 321);
    EXPECT_EQ(reader.FrameFormat->biHeight, 240);
    EXPECT_EQ(reader.FrameBitmap->Width(), 321);
    EXPECT_EQ(reader.FrameBitmap->Height(), 240);
}

TEST_F(TMyAviTest, FramesPerSecondDropsTheRemainder)
{
    const struct {
        std::uint32_t rate, scale;
        int expected;
    } cases[] = {{25, 1, 25}, {15, 2, 7}, {30000, 1001, 29}, {1, 2, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(reader.OpenAVIFile(Write("rate.avi", WithRate(c.rate, c.scale))));
        EXPECT_EQ(reader.FramesPerSecond, c.expected) << c.rate << "/" << c.scale;
    }
}

TEST_F(TMyAviTest, BlockSizeFillsEachRowToFourBytes)
{
    const struct {
        int width, height;
        std::uint32_t expected;
    } cases[] = {{320, 240, 230400}, {321, 240, 231360}, {1, 1, 4}};
    for (const auto& c : cases) {
        ASSERT_TRUE(reader.OpenAVIFile(Write("size.avi", UncompressedFile(c.width, c.height, 1))));
        EXPECT_EQ(reader.FrameFormat->biSizeImage, c.expected) << c.width << " x " << c.height;
    }
}

TEST_F(TMyAviTest, GetFrameGivesTheTargetItsOwnCopyOfTheFrame)
{
    ASSERT_TRUE(reader.OpenAVIFile(Write("raw.avi", UncompressedFile(321, 240, 3))));
    TBitmap first, second;
    MarkTarget(first);
    reader.GetFrame(&first, 0);
    EXPECT_EQ(first.Width(), 321);
    EXPECT_EQ(first.Height(), 240);
    EXPECT_EQ(first.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(PixelBlock(first), PatternFrame(321, 240, 0));
    // The next frame goes through the same staging bitmap; the first target keeps its pixels.
    reader.GetFrame(&second, 2);
    EXPECT_EQ(PixelBlock(second), PatternFrame(321, 240, 2));
    EXPECT_EQ(PixelBlock(first), PatternFrame(321, 240, 0));
}

TEST_F(TMyAviTest, MotionJpegFramesMatchFfmpeg)
{
    const ReferenceRequest frames{"clip.avi", 160, 120, "clip.bgr24"};
    const std::string fixtures = FixtureRecipe("the window's reader")
                                     .Ffmpeg("clip.avi", TestSource(160, 120) + " -frames:v 8 -c:v mjpeg -q:v 3")
                                     .ReferenceFrames({frames})
                                     .Made();
    const auto reference = ReadReferenceFrames(fixtures, frames);
    ASSERT_TRUE(reader.OpenAVIFile(fixtures + "/clip.avi"));
    ASSERT_EQ(reader.FrameCount, 8);
    ASSERT_EQ(reference.size(), 8u);
    TBitmap target;
    for (int index = 0; index < reader.FrameCount; ++index) {
        reader.GetFrame(&target, index);
        ASSERT_EQ(target.Width(), 160);
        EXPECT_LE(LargestDifference(PixelBlock(target).data(), reference[index], 160, 120), 2) << "frame " << index;
    }
}

// A file past 1 GB in small: ten frames and their sound in RIFF parts of four, the main header
// counting the first part's only. The frames are read on across the parts, then reached by
// jumps back and forth, which only the parts' own indexes can take.
TEST_F(TMyAviTest, AFileInRiffPartsGivesEveryFrameOfEveryPart)
{
    AviSpec spec = UncompressedFile(16, 8, 10);
    spec.framesPerPart = 4;
    spec.streams.push_back(PcmAudio(10));
    ASSERT_TRUE(reader.OpenAVIFile(Write("parts.avi", spec)));
    EXPECT_EQ(reader.FrameCount, 10);
    TBitmap target;
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 9, 5, 0, 7}) {
        MarkTarget(target);
        reader.GetFrame(&target, index);
        EXPECT_EQ(PixelBlock(target), PatternFrame(16, 8, index)) << "frame " << index;
    }
}

// A phone's or camera's H.264 copied into AVI: each frame that ffmpeg decodes at its own index,
// the last ones, which the decoder gives only once told the stream ended, included.
class RemuxedH264 : public TMyAviTest, public ::testing::WithParamInterface<RemuxCase> {
protected:
    void SetUp() override
    {
        video = Remuxed(GetParam());
        ASSERT_EQ(video.frameAt.size(), GetParam().chunks);
        ASSERT_EQ(video.frameAt.front(), 0);
        // Every frame of ffmpeg's has a chunk, and no chunk is left without one of them.
        ASSERT_EQ(video.frameAt.back() + 1, static_cast<int>(video.frames.size()));
    }

    void ExpectFrameAt(TMyAVI& from, int index)
    {
        TBitmap target;
        MarkTarget(target);
        from.GetFrame(&target, index);
        ASSERT_FALSE(StillMarked(target)) << "index " << index << " could not be read";
        EXPECT_LE(LargestDifference(PixelBlock(target).data(), video.frames[video.frameAt[index]], kRemuxedWidth,
                                    kRemuxedHeight),
                  2)
            << "index " << index;
    }

    RemuxedVideo video;
};

TEST_P(RemuxedH264, EveryIndexInOrderShowsItsFrame)
{
    ASSERT_TRUE(reader.OpenAVIFile(video.avi));
    ASSERT_EQ(reader.FrameCount, static_cast<int>(video.frameAt.size()));
    for (int index = 0; index < reader.FrameCount; ++index) ExpectFrameAt(reader, index);
}

// Each by a reader just opened, which jumps to the key frame before it.
TEST_P(RemuxedH264, ALateFrameAndTheLastReadAlone)
{
    const int count = static_cast<int>(video.frameAt.size());
    for (int index : {count * 4 / 5, count - 1}) {
        TMyAVI alone;
        ASSERT_TRUE(alone.OpenAVIFile(video.avi));
        ExpectFrameAt(alone, index);
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, RemuxedH264, ::testing::ValuesIn(kRemuxCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TMyAviTest, IndicesOutsideTheStreamLeaveTheTargetAsItWas)
{
    AviSpec spec = UncompressedFile(8, 4, 3);
    spec.totalFrames = 6;  // the file claims more frames than its video stream holds
    ASSERT_TRUE(reader.OpenAVIFile(Write("short.avi", spec)));
    ASSERT_EQ(reader.FrameCount, 6);
    for (int index : {3, 4, 5, -1, -2147483647 - 1}) ExpectNothingHappensAt(index);
}

TEST_F(TMyAviTest, UndecodableFrameLeavesTheTargetAsItWas)
{
    AviSpec spec = UncompressedFile(8, 4, 3);
    spec.streams[0].chunks[1].resize(10);  // far too short for its frame
    ASSERT_TRUE(reader.OpenAVIFile(Write("broken.avi", spec)));
    ExpectNothingHappensAt(1);
    TBitmap target;
    reader.GetFrame(&target, 2);
    EXPECT_EQ(PixelBlock(target), PatternFrame(8, 4, 2));
    EXPECT_FALSE(reader.LastFrameMissing);
}

TEST_F(TMyAviTest, NoDecoderShowsTheBoxOncePerCall)
{
    ASSERT_TRUE(reader.OpenAVIFile(Write("unknown.avi", UnknownCodec())));
    TBitmap target;
    MarkTarget(target);
    ModalBoxRecorder boxes;
    for (int index : {0, 1, 0}) {
        reader.GetFrame(&target, index);
        EXPECT_TRUE(reader.LastFrameMissing) << index;
    }
    ASSERT_EQ(boxes.boxes().size(), 3u);
    for (const auto& box : boxes.boxes()) {
        EXPECT_EQ(box.caption, kNoDecoderCaption);
        EXPECT_EQ(box.text, kNoDecoderText);
        EXPECT_EQ(box.icon, ModalBoxRecorder::Icon::None);
    }
    EXPECT_TRUE(StillMarked(target));
}

// A file that does not open, and why the reader says it did not: the kind the converter says of
// it, and the system's cause beneath where there is one (FFmpeg's AVERROR(errno) is the negated
// errno).
struct FailedOpen {
    const char* name;
    std::function<std::string(TMyAviTest&)> make;  // the file's path
    VideoFault::Kind kind;
    int ffmpeg;
};

AviSpec AudioOnly()
{
    AviSpec spec;
    spec.streams = {PcmAudio(2)};
    return spec;
}

std::string TextFile(TMyAviTest& test)
{
    const std::string text = "this is a text file, not a video at all";
    const std::string path = test.folder / "text.avi";
    WriteFile(path, Bytes(text.begin(), text.end()));
    return path;
}

const FailedOpen kFailedOpens[] = {
    {"Missing", [](TMyAviTest& t) { return t.folder / "missing.avi"; }, VideoFault::Kind::CannotOpen, -ENOENT},
    // a folder, which no one reads as a file
    {"AFolder", [](TMyAviTest& t) { return t.folder / ""; }, VideoFault::Kind::CannotOpen, 0},
    {"Empty",
     [](TMyAviTest& t) {
         WriteFile(t.folder / "empty.avi", {});
         return t.folder / "empty.avi";
     },
     VideoFault::Kind::NotAvi, 0},
    {"Text", TextFile, VideoFault::Kind::NotAvi, 0},
    {"AudioOnly", [](TMyAviTest& t) { return t.Write("audio.avi", AudioOnly()); }, VideoFault::Kind::NoVideoStream, 0},
    {"ScaleZero", [](TMyAviTest& t) { return t.Write("scale0.avi", WithRate(25, 0)); },
     VideoFault::Kind::UnusableHeader, 0},
    {"RateZero", [](TMyAviTest& t) { return t.Write("rate0.avi", WithRate(0, 1)); }, VideoFault::Kind::UnusableHeader,
     0},
    // A stream of pictures without pixels is refused as its stream opens, before its header is read.
    {"WidthZero", [](TMyAviTest& t) { return t.Write("width0.avi", UncompressedFile(0, 4, 1)); },
     VideoFault::Kind::UnreadableVideoStream, 0},
    {"HeightZero", [](TMyAviTest& t) { return t.Write("height0.avi", UncompressedFile(4, 0, 1)); },
     VideoFault::Kind::UnreadableVideoStream, 0},
    {"TooWide", [](TMyAviTest& t) { return t.Write("wide.avi", UncompressedFile(16385, 1, 0)); },
     VideoFault::Kind::NotAvi, 0},
};

void PrintTo(const FailedOpen& c, std::ostream* out) { *out << c.name; }

class TMyAviFailedOpen : public TMyAviTest, public ::testing::WithParamInterface<FailedOpen> { };

TEST_P(TMyAviFailedOpen, HoldsNoFileAndKeepsWhy)
{
    const FailedOpen& c = GetParam();
    const std::string path = c.make(*this);
    ASSERT_TRUE(reader.OpenAVIFile(Write("good.avi", UncompressedFile(8, 4, 2))));
    EXPECT_EQ(reader.OpenFault.kind, VideoFault::Kind::None);
    // The failed open lets go of the file opened before as well.
    EXPECT_FALSE(reader.OpenAVIFile(path));
    EXPECT_FALSE(reader.AviFile);
    EXPECT_FALSE(reader.VideoStream);
    EXPECT_EQ(reader.FrameCount, 0);
    ExpectNothingHappensAt(0);
    EXPECT_EQ(reader.OpenFault.kind, c.kind);
    EXPECT_EQ(reader.OpenFault.ffmpeg, c.ffmpeg);
}

INSTANTIATE_TEST_SUITE_P(Files, TMyAviFailedOpen, ::testing::ValuesIn(kFailedOpens),
                         [](const auto& info) { return std::string(info.param.name); });

// A file whose header gives another size than its frames decode to: both sizes kept, for the
// converter's line that names them.
TEST_F(TMyAviTest, FailedOpenKeepsBothSizesOfAHeaderUnlikeItsFrames)
{
    const std::string made = folder / "made.avi";
    ASSERT_TRUE(RunFfmpeg(Options(TestSource(64, 48) + " -frames:v 3 -c:v mpeg4 -threads 1").File(made)));
    const std::string claims = folder / "claims.avi";
    WriteFile(claims, WithClaimedFrameSize(ReadFile(made), 96, 80));
    EXPECT_FALSE(reader.OpenAVIFile(claims));
    EXPECT_EQ(reader.OpenFault.kind, VideoFault::Kind::HeaderSizeUnlikeFrames);
    EXPECT_EQ(reader.OpenFault.width, 96);
    EXPECT_EQ(reader.OpenFault.height, 80);
    EXPECT_EQ(reader.OpenFault.frameWidth, 64);
    EXPECT_EQ(reader.OpenFault.frameHeight, 48);
}

TEST_F(TMyAviTest, LaterOpenReplacesTheEarlierFile)
{
    ASSERT_TRUE(reader.OpenAVIFile(Write("first.avi", UncompressedFile(8, 4, 2))));
    AviSpec second = UncompressedFile(16, 6, 0);
    second.streams[0].chunks = {PatternFrame(16, 6, 9)};
    ASSERT_TRUE(reader.OpenAVIFile(Write("second.avi", second)));
    EXPECT_EQ(reader.FrameCount, 1);
    TBitmap target;
    reader.GetFrame(&target, 0);
    EXPECT_EQ(target.Width(), 16);
    EXPECT_EQ(PixelBlock(target), PatternFrame(16, 6, 9));
}

}  // namespace

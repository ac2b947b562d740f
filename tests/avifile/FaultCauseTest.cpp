// Why a call failed: the cause a caller learns from AVIGetLastError, and its words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "AviWriter.h"
#include "ScratchFolder.h"
#include "Vfw.h"
#include "VfwHandles.h"
#include "VideoFixtures.h"

using namespace avitest;

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 8;
constexpr int kFrames = 5;
constexpr std::size_t kFrameBytes = kWidth * 3 * kHeight;  // rows of whole 4-byte groups already

// What a caller should learn. FFmpeg's own codes are FFmpeg's to spell; its words are what a
// caller passes on, so those are checked, and that the code is one of FFmpeg's (below 0).
struct Cause {
    enum Kind { kOurs, kSystem, kFFmpeg } kind;
    int error = 0;  // the errno, for kSystem
    std::string text = {};
};

Cause Ours() { return {Cause::kOurs}; }
Cause System(int error) { return {Cause::kSystem, error, std::strerror(error)}; }
Cause FFmpeg(const char* text) { return {Cause::kFFmpeg, 0, text}; }

void ExpectCause(const Cause& expected)
{
    const long code = AVIGetLastError();
    switch (expected.kind) {
    case Cause::kOurs: EXPECT_EQ(code, 0); break;
    // AVERROR(errno) is the negated errno wherever errno values are positive, as here.
    case Cause::kSystem: EXPECT_EQ(code, -expected.error); break;
    case Cause::kFFmpeg: EXPECT_LT(code, 0); break;
    }
    EXPECT_EQ(AVIErrorText(code), expected.text) << "code " << code;
}

std::string WriteIn(const ScratchFolder& folder, const std::string& name, const Bytes& bytes)
{
    const std::string path = folder / name;
    WriteFile(path, bytes);
    return path;
}

Bytes IntactFile() { return WriteAvi(UncompressedFile(kWidth, kHeight, kFrames)); }

// Where the video stream's chunk of that frame starts in IntactFile: its data list holds
// nothing but them, one after another.
std::size_t ChunkOffset(const Bytes& file, int frame)
{
    const char id[] = {'0', '0', 'd', 'b'};
    const auto first = std::search(file.begin(), file.end(), std::begin(id), std::end(id));
    return static_cast<std::size_t>(first - file.begin()) + static_cast<std::size_t>(frame) * (8 + kFrameBytes);
}

avifile::AviFilePtr OpenFile(const std::string& path)
{
    PAVIFILE file = nullptr;
    if (AVIFileOpenA(&file, path.c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile) != AVIERR_OK) return nullptr;
    return avifile::AviFilePtr(file);
}

avifile::AviStreamPtr VideoStream(PAVIFILE file)
{
    PAVISTREAM stream = nullptr;
    if (AVIFileGetStream(file, &stream, streamtypeVIDEO, 0) != AVIERR_OK) return nullptr;
    return avifile::AviStreamPtr(stream);
}

BITMAPINFOHEADER Wanted()
{
    BITMAPINFOHEADER wanted{};
    wanted.biSize = sizeof wanted;
    wanted.biWidth = kWidth;
    wanted.biHeight = kHeight;
    wanted.biPlanes = 1;
    wanted.biBitCount = 24;
    wanted.biCompression = BI_RGB;
    return wanted;
}

class FaultCauseTest : public ::testing::Test {
protected:
    void SetUp() override { AVIFileInit(); }
    void TearDown() override { AVIFileExit(); }

    ScratchFolder folder;
};

// ---- Opening a file ----

struct OpenCase {
    const char* name;
    std::function<std::string(const ScratchFolder&)> make;  // the file's path
    HRESULT result;
    Cause cause;
};

AviSpec TooWide()
{
    AviSpec spec = UncompressedFile(kWidth, kHeight, 1);
    spec.width = 20000;
    return spec;
}

const OpenCase kOpenCases[] = {
    {"MissingFile", [](const ScratchFolder& f) { return f / "missing.avi"; }, AVIERR_FILEOPEN, System(ENOENT)},
    {"InAMissingFolder", [](const ScratchFolder& f) { return f / "gone/missing.avi"; }, AVIERR_FILEOPEN,
     System(ENOENT)},
    {"UnderAFile", [](const ScratchFolder& f) { return WriteIn(f, "plain", IntactFile()) + "/inside.avi"; },
     AVIERR_FILEOPEN, System(ENOTDIR)},
    {"AFolder", [](const ScratchFolder& f) { return f / ""; }, AVIERR_FILEOPEN, Ours()},
    {"NotAVideo",
     [](const ScratchFolder& f) {
         const std::string text = "just some words, no video in here\n";
         return WriteIn(f, "words.avi", Bytes(text.begin(), text.end()));
     },
     AVIERR_BADFORMAT, Ours()},
    {"DamagedHeaderList",
     [](const ScratchFolder& f) { return WriteIn(f, "d.avi", WithFourCC(IntactFile(), 20, "hdrx")); }, AVIERR_BADFORMAT,
     Ours()},
    {"FrameSizeRefused", [](const ScratchFolder& f) { return WriteIn(f, "wide.avi", WriteAvi(TooWide())); },
     AVIERR_BADFORMAT, Ours()},
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

class FileOpenFaults : public FaultCauseTest, public ::testing::WithParamInterface<OpenCase> { };

TEST_P(FileOpenFaults, OpenTellsWhy)
{
    const OpenCase& c = GetParam();
    const std::string path = c.make(folder);
    PAVIFILE file = nullptr;
    EXPECT_EQ(AVIFileOpenA(&file, path.c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile), c.result);
    EXPECT_EQ(file, nullptr);
    ExpectCause(c.cause);

    // The next call that succeeds leaves no cause behind.
    ASSERT_NE(OpenFile(WriteIn(folder, "intact.avi", IntactFile())), nullptr);
    EXPECT_EQ(AVIGetLastError(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, FileOpenFaults, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Its video stream, and a reader of its frames ----

// The file opened stays open for its first video stream's packets; a stream opened after it
// opens the file again, and what happened to the file since counts.
TEST_F(FaultCauseTest, StreamOfAFileRemovedSinceItOpened)
{
    const std::string path = WriteIn(folder, "removed.avi", IntactFile());
    const avifile::AviFilePtr file = OpenFile(path);
    ASSERT_NE(file, nullptr);
    std::filesystem::remove(path);
    PAVISTREAM first = nullptr;
    ASSERT_EQ(AVIFileGetStream(file.get(), &first, streamtypeVIDEO, 0), AVIERR_OK);
    const avifile::AviStreamPtr held(first);
    PAVISTREAM again = nullptr;
    EXPECT_EQ(AVIFileGetStream(file.get(), &again, streamtypeVIDEO, 0), AVIERR_BADFORMAT);
    ExpectCause(System(ENOENT));
}

// The stream's own format must agree with the main header; refusing it is ours.
TEST_F(FaultCauseTest, StreamWhoseSizeDisagreesWithTheHeader)
{
    AviSpec spec = UncompressedFile(kWidth, kHeight, 2);
    spec.streams[0].format = BitmapFormat(kWidth * 2, kHeight, 24, BI_RGB);
    const avifile::AviFilePtr file = OpenFile(WriteIn(folder, "disagrees.avi", WriteAvi(spec)));
    ASSERT_NE(file, nullptr);
    PAVISTREAM stream = nullptr;
    EXPECT_EQ(AVIFileGetStream(file.get(), &stream, streamtypeVIDEO, 0), AVIERR_BADFORMAT);
    ExpectCause(Ours());
}

TEST_F(FaultCauseTest, ReaderOfAStreamWithoutADecoder)
{
    AviSpec spec = UncompressedFile(kWidth, kHeight, 0);
    spec.streams[0].handler = FourCC("ZZZZ");
    spec.streams[0].format = BitmapFormat(kWidth, kHeight, 24, FourCC("ZZZZ"));
    spec.streams[0].chunks = {Bytes(100, 1), Bytes(100, 2)};
    const avifile::AviFilePtr file = OpenFile(WriteIn(folder, "unknown.avi", WriteAvi(spec)));
    ASSERT_NE(file, nullptr);
    const avifile::AviStreamPtr stream = VideoStream(file.get());
    ASSERT_NE(stream, nullptr);
    const BITMAPINFOHEADER wanted = Wanted();
    EXPECT_EQ(AVIStreamGetFrameOpen(stream.get(), &wanted), nullptr);
    ExpectCause(FFmpeg("Decoder not found"));

    // A format we do not write is refused before any decoder is asked for.
    BITMAPINFOHEADER paletted = Wanted();
    paletted.biBitCount = 8;
    EXPECT_EQ(AVIStreamGetFrameOpen(stream.get(), &paletted), nullptr);
    ExpectCause(Ours());
}

// ---- Frames: each way of reading one tells why it cannot ----

struct FrameWay {
    const char* name;
    std::function<bool(PGETFRAME, long)> read;
};

const FrameWay kFrameWays[] = {
    {"GetFrame", [](PGETFRAME reader, long position) { return AVIStreamGetFrame(reader, position) != nullptr; }},
    {"GetFrameInto",
     [](PGETFRAME reader, long position) {
         std::vector<std::uint8_t> pixels(kFrameBytes);
         return AVIStreamGetFrameInto(reader, position, pixels.data());
     }},
    {"GetDecodedFrame",
     [](PGETFRAME reader, long position) {
         const avifile::DecodedFramePtr held(AVIStreamGetDecodedFrame(reader, position));
         std::vector<std::uint8_t> pixels(kFrameBytes);
         return held && AVIDecodedFrameConvertInto(held.get(), pixels.data());
     }},
};

void PrintTo(const FrameWay& way, std::ostream* out) { *out << way.name; }

class FrameFaults : public FaultCauseTest, public ::testing::WithParamInterface<FrameWay> {
protected:
    // A reader over IntactFile cut short at cut bytes: its index, at the end, goes with the rest.
    void OpenCut(std::size_t cut)
    {
        Bytes bytes = IntactFile();
        bytes.resize(cut);
        file_ = OpenFile(WriteIn(folder, "cut.avi", bytes));
        ASSERT_NE(file_, nullptr);
        stream_ = VideoStream(file_.get());
        ASSERT_NE(stream_, nullptr);
        const BITMAPINFOHEADER wanted = Wanted();
        reader_.reset(AVIStreamGetFrameOpen(stream_.get(), &wanted));
        ASSERT_NE(reader_, nullptr);
    }
    bool Read(long position) { return GetParam().read(reader_.get(), position); }

    avifile::AviFilePtr file_;
    avifile::AviStreamPtr stream_;
    avifile::GetFramePtr reader_;
};

struct CutCase {
    const char* name;
    int cutFrame;  // the frame whose chunk the file ends in
    std::size_t into;  // how far into that chunk, header included
    long position;  // the frame asked for
    Cause cause;
};

// Frames that lie past the cut are read up to the end of the file; the frame the cut runs
// through comes short of its size, and FFmpeg's uncompressed decoder refuses it as an invalid
// argument.
const CutCase kCutCases[] = {
    {"FramePastTheEnd", 3, 0, 3, FFmpeg("End of file")},
    {"LastFramePastTheEnd", 3, 0, 4, FFmpeg("End of file")},
    {"FrameCutShort", 3, 8 + kFrameBytes / 2, 3, FFmpeg("Invalid argument")},
};

TEST_P(FrameFaults, FramesOfACutFileTellWhy)
{
    for (const CutCase& c : kCutCases) {
        SCOPED_TRACE(c.name);
        OpenCut(ChunkOffset(IntactFile(), c.cutFrame) + c.into);
        EXPECT_FALSE(Read(c.position));
        ExpectCause(c.cause);
        // A frame that reads leaves no cause behind, whatever failed before it.
        EXPECT_TRUE(Read(1));
        EXPECT_EQ(AVIGetLastError(), 0);
    }
}

TEST_P(FrameFaults, PositionOutsideTheStreamIsOurs)
{
    OpenCut(IntactFile().size());
    EXPECT_FALSE(Read(-1));
    ExpectCause(Ours());
    EXPECT_FALSE(Read(kFrames));
    ExpectCause(Ours());
}

INSTANTIATE_TEST_SUITE_P(Ways, FrameFaults, ::testing::ValuesIn(kFrameWays),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Each thread its own ----

TEST_F(FaultCauseTest, ThreadsSeeOnlyTheirOwnCause)
{
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenA(&file, (folder / "missing.avi").c_str(), OF_SHARE_DENY_NONE, nullptr), AVIERR_FILEOPEN);
    const std::string underAFile = WriteIn(folder, "plain", IntactFile()) + "/inside.avi";
    long seenFirst = 1, seenAfter = 1;
    std::thread other([&] {
        seenFirst = AVIGetLastError();
        PAVIFILE opened = nullptr;
        AVIFileOpenA(&opened, underAFile.c_str(), OF_SHARE_DENY_NONE, nullptr);
        seenAfter = AVIGetLastError();
    });
    other.join();
    EXPECT_EQ(seenFirst, 0);
    EXPECT_EQ(seenAfter, -ENOTDIR);
    ExpectCause(System(ENOENT));
}

}  // namespace

// Opening files and their streams, and the records that describe them.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "AviWriter.h"
#include "OpenedVideo.h"
#include "ScratchFolder.h"
#include "Vfw.h"
#include "VideoFixtures.h"

using namespace avitest;

namespace {

// Each test runs between one AVIFileInit and one AVIFileExit. A test that calls either of them
// itself has to leave the count as it found it, or TearDown's call no longer has its partner.
class AviFileTest : public ::testing::Test {
protected:
    void SetUp() override { AVIFileInit(); }
    void TearDown() override { AVIFileExit(); }

    // Returns the full path. Tests may call c_str() on the result inside the opening call, because
    // the temporary string lives until that whole expression ends.
    std::string Write(const std::string& name, const AviSpec& spec)
    {
        const std::string path = folder / name;
        WriteFile(path, WriteAvi(spec));
        return path;
    }

    ScratchFolder folder;
};

// Audio first, so that the video stream is the file's second.
AviSpec AudioThenVideo()
{
    AviSpec spec = UncompressedFile(321, 240, 3);
    // The file holds 3 frames, the main header says 7 and the stream's header will say 5, so a
    // value in a record shows which of the three it was taken from.
    spec.totalFrames = 7;
    StreamSpec video = spec.streams[0];
    // 30000 / 1001 is about 29.97 frames a second, a rate that comes out right only if both
    // numbers are kept.
    video.rate = 30000;
    video.scale = 1001;
    video.length = 5;
    video.name = "picture";
    spec.streams = {PcmAudio(3), video};
    return spec;
}

TEST_F(AviFileTest, RecordsHoldTheHeadersOwnValues)
{
    avifile::AviFilePtr file;
    ASSERT_EQ(AVIFileOpenA(Owned(file), Write("a.avi", AudioThenVideo()).c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile),
              AVIERR_OK);
    AVIFILEINFOA fileInfo{};
    ASSERT_EQ(AVIFileInfoA(file.get(), &fileInfo, sizeof fileInfo), AVIERR_OK);
    EXPECT_EQ(fileInfo.dwWidth, 321u);
    EXPECT_EQ(fileInfo.dwHeight, 240u);
    EXPECT_EQ(fileInfo.dwLength, 7u);
    EXPECT_EQ(fileInfo.dwStreams, 2u);

    // The index counts streams of the asked type only: the video is the file's second stream but
    // video number 0.
    avifile::AviStreamPtr stream;
    ASSERT_EQ(AVIFileGetStream(file.get(), Owned(stream), streamtypeVIDEO, 0), AVIERR_OK);
    AVISTREAMINFOA streamInfo{};
    ASSERT_EQ(AVIStreamInfoA(stream.get(), &streamInfo, sizeof streamInfo), AVIERR_OK);
    EXPECT_EQ(streamInfo.fccType, streamtypeVIDEO);
    EXPECT_EQ(streamInfo.dwRate, 30000u);
    EXPECT_EQ(streamInfo.dwScale, 1001u);
    EXPECT_EQ(streamInfo.dwLength, 5u);
    EXPECT_STREQ(streamInfo.szName, "picture");

    // A short size copies only the start of the record.
    AVISTREAMINFOA partial;
    // The filler makes untouched bytes recognisable. Eight bytes cover the two four-byte codes at
    // the start of the record, so dwFlags, which comes next, must still be all 0xAB.
    std::memset(&partial, 0xAB, sizeof partial);
    ASSERT_EQ(AVIStreamInfoA(stream.get(), &partial, 8), AVIERR_OK);
    EXPECT_EQ(partial.fccType, streamtypeVIDEO);
    EXPECT_EQ(partial.dwFlags, 0xABABABABu);
    EXPECT_EQ(AVIStreamInfoA(stream.get(), &partial, -1), AVIERR_BADPARAM);
}

// The main header of a file past 1 GB counts only its first RIFF part; the extended header
// counts them all. The stream's record still holds its own header's value.
TEST_F(AviFileTest, AFileInRiffPartsReportsTheFramesOfAllItsParts)
{
    // Ten frames at four to a part make parts of 4, 4 and 2. The three possible sources of a
    // length thus differ: 4 for the first part, 10 for all parts and 11 in the stream's own
    // header.
    AviSpec spec = UncompressedFile(16, 8, 10);
    spec.framesPerPart = 4;
    spec.streams[0].length = 11;
    avifile::AviFilePtr file;
    ASSERT_EQ(AVIFileOpenA(Owned(file), Write("parts.avi", spec).c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile),
              AVIERR_OK);
    AVIFILEINFOA fileInfo{};
    ASSERT_EQ(AVIFileInfoA(file.get(), &fileInfo, sizeof fileInfo), AVIERR_OK);
    EXPECT_EQ(fileInfo.dwLength, 10u);
    EXPECT_EQ(fileInfo.dwWidth, 16u);
    EXPECT_EQ(fileInfo.dwStreams, 1u);

    avifile::AviStreamPtr stream;
    ASSERT_EQ(AVIFileGetStream(file.get(), Owned(stream), streamtypeVIDEO, 0), AVIERR_OK);
    AVISTREAMINFOA streamInfo{};
    ASSERT_EQ(AVIStreamInfoA(stream.get(), &streamInfo, sizeof streamInfo), AVIERR_OK);
    EXPECT_EQ(streamInfo.dwLength, 11u);
}

TEST_F(AviFileTest, FindsStreamsByTypeAndOccurrence)
{
    avifile::AviFilePtr file;
    ASSERT_EQ(AVIFileOpenA(Owned(file), Write("a.avi", AudioThenVideo()).c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile),
              AVIERR_OK);
    // Occurrences count from 0, so 1 asks for a second video stream, which this file lacks. The
    // handle must be null after the failure.
    avifile::AviStreamPtr stream;
    EXPECT_EQ(AVIFileGetStream(file.get(), Owned(stream), streamtypeVIDEO, 1), AVIERR_NODATA);
    EXPECT_EQ(stream.get(), nullptr);
    ASSERT_EQ(AVIFileGetStream(file.get(), Owned(stream), 0, 0), AVIERR_OK);  // any type: the audio comes first
    AVISTREAMINFOA info{};
    AVIStreamInfoA(stream.get(), &info, sizeof info);
    EXPECT_EQ(info.fccType, FourCC("auds"));
}

TEST_F(AviFileTest, ReadsAviDataWhateverTheName)
{
    for (const char* name : {"clip.dat", "no-extension", "CLIP.AVI"}) {
        const std::string path = Write(name, UncompressedFile(8, 8, 1));
        // A null handler is accepted just like the AVI one. The cast is needed because the
        // elements of a braced list must share one type.
        for (const GUID* handler : {&CLSID_AVIFile, static_cast<const GUID*>(nullptr)}) {
            avifile::AviFilePtr file;
            EXPECT_EQ(AVIFileOpenA(Owned(file), path.c_str(), OF_SHARE_DENY_NONE, handler), AVIERR_OK) << name;
            avifile::AviStreamPtr stream;
            EXPECT_EQ(AVIFileGetStream(file.get(), Owned(stream), streamtypeVIDEO, 0), AVIERR_OK) << name;
        }
    }
}

TEST_F(AviFileTest, RefusesAnUnknownHandler)
{
    // The file itself is a good one, so the refusal can come only from the handler.
    const GUID other = {0x00020001, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    avifile::AviFilePtr file;
    EXPECT_EQ(AVIFileOpenA(Owned(file), Write("a.avi", UncompressedFile(8, 8, 1)).c_str(), OF_SHARE_DENY_NONE, &other),
              AVIERR_UNSUPPORTED);
    EXPECT_EQ(file, nullptr);
}

TEST_F(AviFileTest, RefusesFilesItCannotRead)
{
    WriteFile(folder / "empty.avi", {});
    // The text starts with the letters RIFF, so looking at the first four bytes alone would not be
    // enough to refuse it.
    const std::string text = "RIFF? no, just text that goes on long enough to look like a header";
    WriteFile(folder / "text.avi", Bytes(text.begin(), text.end()));
    // Bytes 8 to 11 of a RIFF file name its form. Only they are changed here, so the rest is still
    // a well-formed AVI file.
    WriteFile(folder / "wave.avi", WithFourCC(WriteAvi(UncompressedFile(8, 8, 1)), 8, "WAVE"));
    // AVIERR_FILEOPEN stands for a path that cannot be opened as a file, AVIERR_BADFORMAT for a
    // file that opens but whose contents are refused.
    const struct {
        std::string path;
        HRESULT expected;
    } cases[] = {
        {folder / "missing.avi", AVIERR_FILEOPEN},
        {folder / "", AVIERR_FILEOPEN},  // the folder itself
        {"", AVIERR_FILEOPEN},
        {folder / "empty.avi", AVIERR_BADFORMAT},
        {folder / "text.avi", AVIERR_BADFORMAT},
        {folder / "wave.avi", AVIERR_BADFORMAT},
        {Write("wide.avi", UncompressedFile(16385, 1, 0)), AVIERR_BADFORMAT},
        {Write("tall.avi", UncompressedFile(1, 16385, 0)), AVIERR_BADFORMAT},
    };
    for (const auto& c : cases) {
        // The address of folder serves only as a value that is not null; without it, a call that
        // left the handle alone would pass unnoticed.
        PAVIFILE file = reinterpret_cast<PAVIFILE>(&folder);  // must come back null
        EXPECT_EQ(AVIFileOpenA(&file, c.path.c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile), c.expected) << c.path;
        EXPECT_EQ(file, nullptr) << c.path;
    }
}

// 16384 is the last size accepted; the test above has 16385 refused for width and for height. The
// file holds no frames, as a single one would have 268,435,456 pixels.
TEST_F(AviFileTest, AcceptsTheLargestFrameSize)
{
    avifile::AviFilePtr file;
    EXPECT_EQ(AVIFileOpenA(Owned(file), Write("big.avi", UncompressedFile(16384, 16384, 0)).c_str(), OF_SHARE_DENY_NONE,
                           &CLSID_AVIFile),
              AVIERR_OK);
}

// A file with sound alone still opens; only the request for its video stream fails, and with
// AVIERR_NODATA instead of a format error.
TEST_F(AviFileTest, FileWithoutVideoHasNoVideoStream)
{
    AviSpec spec;
    spec.streams = {PcmAudio(2)};
    avifile::AviFilePtr file;
    ASSERT_EQ(AVIFileOpenA(Owned(file), Write("sound.avi", spec).c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile),
              AVIERR_OK);
    avifile::AviStreamPtr stream;
    EXPECT_EQ(AVIFileGetStream(file.get(), Owned(stream), streamtypeVIDEO, 0), AVIERR_NODATA);
    EXPECT_EQ(stream.get(), nullptr);
}

// Frames are asked for at the main header's size. A header claiming another size than the
// stream's own is damaged, and scaling every frame of a tiny stream up to a claimed
// 16384 x 16384 would cost far more than the file holds.
TEST_F(AviFileTest, RefusesAVideoStreamOfAnotherSizeThanTheMainHeader)
{
    // One claim is far too large, one is a single pixel too wide and one a single row too low, so
    // the sizes have to be equal, not merely close or large enough. The first pair gives the list
    // its type, which the bare braces after it rely on.
    for (const auto& [width, height] : {std::pair{16384u, 16384u}, {9u, 8u}, {8u, 7u}}) {
        AviSpec spec = UncompressedFile(8, 8, 1);
        // Only the main header's size changes; the stream keeps its 8 x 8. The file therefore
        // opens, and the mismatch is reported when the stream is asked for.
        spec.width = width;
        spec.height = height;
        avifile::AviFilePtr file;
        ASSERT_EQ(AVIFileOpenA(Owned(file), Write("claims.avi", spec).c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile),
                  AVIERR_OK);
        PAVISTREAM stream = reinterpret_cast<PAVISTREAM>(&folder);  // must come back null
        EXPECT_EQ(AVIFileGetStream(file.get(), &stream, streamtypeVIDEO, 0), AVIERR_BADFORMAT)
            << width << " x " << height;
        EXPECT_EQ(stream, nullptr);
    }
}

TEST_F(AviFileTest, OpensOnlyWhileTheLayerIsReady)
{
    const std::string path = Write("a.avi", UncompressedFile(8, 8, 1));
    // This undoes SetUp's call and brings the count to zero. The AVIFileInit below restores it,
    // both for the second opening and for TearDown.
    AVIFileExit();
    avifile::AviFilePtr file;
    EXPECT_EQ(AVIFileOpenA(Owned(file), path.c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile), AVIERR_NOTINIT);
    AVIFileInit();
    EXPECT_EQ(AVIFileOpenA(Owned(file), path.c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile), AVIERR_OK);
}

// The converter opens videos on two threads at once: each call counts, whichever thread it is on.
TEST_F(AviFileTest, TheLayerCountsItsUsersOnEveryThread)
{
    const std::string path = Write("a.avi", UncompressedFile(8, 8, 1));
    // Makes 100,000 calls on a new thread and as many on this one, and returns only after both are
    // done. All 200,000 AVIFileInit calls are thus counted before the first AVIFileExit.
    const auto onTwoThreads = [](void (*call)()) {
        const auto many = [call] {
            for (int i = 0; i < 100000; ++i) call();
        };
        std::thread other(many);
        many();
        other.join();
    };
    // With SetUp's call the count goes from 1 to 200,001 and back to 1. An opening that works
    // shows it did not end too low; the refusal after one more AVIFileExit shows it did not end
    // too high.
    onTwoThreads(AVIFileInit);
    onTwoThreads(AVIFileExit);
    avifile::AviFilePtr file;
    EXPECT_EQ(AVIFileOpenA(Owned(file), path.c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile), AVIERR_OK);
    // The file is released while the layer is still ready, before the count drops to zero.
    file.reset();
    AVIFileExit();  // the fixture's own
    EXPECT_EQ(AVIFileOpenA(Owned(file), path.c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile), AVIERR_NOTINIT);
    // Gives TearDown's AVIFileExit its partner again.
    AVIFileInit();
}

TEST_F(AviFileTest, NullHandlesAreRefused)
{
    PAVISTREAM stream = nullptr;
    AVIFILEINFOA fileInfo;
    AVISTREAMINFOA streamInfo;
    EXPECT_EQ(AVIFileGetStream(nullptr, &stream, streamtypeVIDEO, 0), AVIERR_BADHANDLE);
    EXPECT_EQ(AVIFileInfoA(nullptr, &fileInfo, sizeof fileInfo), AVIERR_BADHANDLE);
    EXPECT_EQ(AVIStreamInfoA(nullptr, &streamInfo, sizeof streamInfo), AVIERR_BADHANDLE);
    // The two functions that return a pointer have no error code to give, so a null result is
    // their refusal; the others answer AVIERR_BADHANDLE.
    EXPECT_EQ(AVIStreamGetFrameOpen(nullptr, nullptr), nullptr);
    EXPECT_EQ(AVIStreamGetFrame(nullptr, 0), nullptr);
    EXPECT_EQ(AVIStreamGetFrameClose(nullptr), AVIERR_BADHANDLE);
}

}  // namespace

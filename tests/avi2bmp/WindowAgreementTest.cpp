// The command and the window's menu command write the same files, byte for byte, for the same
// video.
#include "Avi2bmpFixture.h"
#include "AviWriter.h"
#include "ModalBoxes.h"
#include "TemporaryHome.h"
#include "Unit1.h"

namespace fs = std::filesystem;

namespace {

// The frames of a video as the menu command writes them, into a home folder of their own, and
// as the command writes them: the converter's fixture with the program's main window, made as
// the program makes it and taken down after the test.
class SameFilesAsTheWindow : public Avi2bmpTest {
protected:
    void TearDown() override
    {
        Application->DestroyForms();
        Form1 = nullptr;
        Avi2bmpTest::TearDown();
    }

    // The window's file list moves the current folder, so the video is named in full.
    std::vector<std::string> ExportInTheWindow(const fs::path& video, const fs::path& home)
    {
        const TemporaryHome temporaryHome(home);
        Application->CreateForm(Form1);
        Form1->Show();
        ModalBoxRecorder boxes(ChooseFile(video.string()));
        Form1->AVI1->Click();
        return boxes.texts();
    }

    // notices: what the box after the closing message says of frames that could not be read.
    void ExpectTheWindowsFiles(const fs::path& video, const std::vector<std::string>& names,
                               const std::vector<std::string>& notices = {})
    {
        const fs::path windowHome = folder_ / "window";
        std::vector<std::string> boxes{"已將影像儲存於 " + Slashed(windowHome / "movie")};
        boxes.insert(boxes.end(), notices.begin(), notices.end());
        EXPECT_EQ(ExportInTheWindow(video, windowHome), boxes);
        ASSERT_EQ(FilesIn(windowHome / "movie"), names);

        const CommandResult run = Run({video.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(FilesIn(home_ / "movie"), names);
        for (const std::string& name : names)
            EXPECT_EQ(ReadFile((home_ / "movie" / name).string()), ReadFile((windowHome / "movie" / name).string()))
                << name;
    }
};

class SameFilesForEachCodec : public SameFilesAsTheWindow, public ::testing::WithParamInterface<const char*> { };

TEST_P(SameFilesForEachCodec, ByteForByte)
{
    ExpectTheWindowsFiles(folder_ / MakeVideo("movie.avi", 24, GetParam()), Numbered(24));
}

INSTANTIATE_TEST_SUITE_P(Codecs, SameFilesForEachCodec,
                         ::testing::Values("-c:v mjpeg", "-c:v mpeg4 -bf 2 -g 8", "-c:v rawvideo -pix_fmt bgr24",
                                           "-c:v huffyuv", "-c:v ffv1", "-c:v mjpeg -s 50x30"));

// Nothing is written before the first frame that decodes; a frame that does not decode, or an
// empty chunk, gives the frame before it again.
TEST_F(SameFilesAsTheWindow, FramesThatDoNotDecodeRepeatTheOneBefore)
{
    avitest::AviSpec spec = avitest::UncompressedFile(8, 4, 0);
    const Bytes a = avitest::PatternFrame(8, 4, 0), b = avitest::PatternFrame(8, 4, 1);
    spec.streams[0].chunks = {{}, a, Bytes(10, 7), b, {}, avitest::PatternFrame(8, 4, 2)};
    spec.streams[0].rate = 2000;
    WriteFile("movie.avi", avitest::WriteAvi(spec));
    const std::vector<std::string> fromTheSecond{"0002.bmp", "0003.bmp", "0004.bmp", "0005.bmp", "0006.bmp"};
    ExpectTheWindowsFiles(folder_ / "movie.avi", fromTheSecond,
                          {"其中 2 個影格無法讀取（第 1、3 格）：前 1 格未存檔（之前沒有可讀的影格），其餘 1 "
                           "格的檔案重複前一影格。"});
    EXPECT_EQ(ReadFile((home_ / "movie" / "0003.bmp").string()), ReadFile((home_ / "movie" / "0002.bmp").string()));
    EXPECT_EQ(ReadFile((home_ / "movie" / "0005.bmp").string()), ReadFile((home_ / "movie" / "0004.bmp").string()));
}

}  // namespace

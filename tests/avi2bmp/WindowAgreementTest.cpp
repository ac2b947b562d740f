// The command and the window's menu command write the same files, byte for byte, for the same
// video.
#include <algorithm>
#include <optional>
#include <string>

#include "Avi2bmpFixture.h"
#include "AviWriter.h"
#include "ModalBoxes.h"
#include "TemporaryHome.h"
#include "Unit1.h"

namespace fs = std::filesystem;

namespace {

// The digits that follow the first `before` in text, where some do.
std::optional<std::string> DigitsAfter(const std::string& text, const std::string& before)
{
    const std::size_t at = text.find(before);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t from = at + before.size();
    const std::size_t to = std::min(text.find_first_not_of("0123456789", from), text.size());
    if (to == from) return std::nullopt;
    return text.substr(from, to - from);
}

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

// Videos of other containers, made as ffmpeg writes them; the window reads them as the command
// does, whatever the name says.
struct OtherContainer {
    const char* name;
    const char* file;
    std::vector<std::string> make;  // ffmpeg's options, one run each, the last one making file
    int frames;
    // The frames' size as shown: the files agreeing would not show that both turn a phone's
    // frames upright.
    int width = 48, height = 32;
};

void PrintTo(const OtherContainer& video, std::ostream* out) { *out << video.name; }

// Rates so high that the window's pause between frames is (almost) nothing; Matroska's clock
// counts milliseconds.
const std::vector<OtherContainer> kOtherContainers{
    {"H264Mp4",
     "movie.mp4",
     {"-f lavfi -i testsrc2=size=48x32:rate=2000 -frames:v 24 -c:v libx264 -bf 2 movie.mp4"},
     24},
    // A phone held upright records its frames lying, with a display matrix that turns them.
    {"PhoneClipTurned",
     "movie.mp4",
     {"-f lavfi -i testsrc2=size=48x32:rate=2000 -frames:v 24 -c:v libx264 -bf 2 lying.mp4",
      "-i lying.mp4 -c copy -metadata:s:v rotate=90 movie.mp4"},
     24,
     32,
     48},
    {"Vp9Webm",
     "movie.webm",
     {"-f lavfi -i testsrc2=size=48x32:rate=1000 -frames:v 24 -c:v libvpx-vp9 -g 10 movie.webm"},
     24},
    {"Mp4NamedAvi",
     "movie.avi",
     {"-f lavfi -i testsrc2=size=48x32:rate=2000 -frames:v 12 -c:v libx264 -f mp4 movie.avi"},
     12},
};

class SameFilesForOtherContainers : public SameFilesAsTheWindow,
                                    public ::testing::WithParamInterface<OtherContainer> { };

TEST_P(SameFilesForOtherContainers, ByteForByte)
{
    const OtherContainer& video = GetParam();
    for (const std::string& options : video.make) ASSERT_TRUE(avitest::RunFfmpeg(avitest::Options(options))) << options;
    ExpectTheWindowsFiles(folder_ / video.file, Numbered(video.frames));
    EXPECT_EQ(FrameWidth, video.width);
    EXPECT_EQ(FrameHeight, video.height);
    const Bytes file = ReadFile((folder_ / "window" / "movie" / "0001.bmp").string());
    ASSERT_GE(file.size(), 26u);
    EXPECT_EQ(file[18] | file[19] << 8, video.width);
    EXPECT_EQ(file[22] | file[23] << 8, video.height);
}

INSTANTIATE_TEST_SUITE_P(Containers, SameFilesForOtherContainers, ::testing::ValuesIn(kOtherContainers),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture that does not decode takes no frame number in either; the window says so after its
// closing message, as the command says it on its line.
TEST_F(SameFilesAsTheWindow, APictureThatDoesNotDecodeIsSaid)
{
    ASSERT_TRUE(avitest::RunFfmpeg(
        avitest::Options("-f lavfi -i testsrc2=size=48x32:rate=1000 -frames:v 8 -c:v mjpeg").File("whole.mkv")));
    Bytes bytes = ReadFile("whole.mkv");
    // The fourth JPEG picture, from its start marker to its end marker, zeroed.
    int picture = 0;
    for (std::size_t at = 0; at + 3 <= bytes.size(); ++at) {
        if (bytes[at] != 0xFF || bytes[at + 1] != 0xD8 || bytes[at + 2] != 0xFF) continue;
        std::size_t end = at + 2;
        while (end + 1 < bytes.size() && !(bytes[end] == 0xFF && bytes[end + 1] == 0xD9)) ++end;
        if (++picture == 4) std::fill(bytes.begin() + at, bytes.begin() + end + 2, 0);
        at = end;
    }
    WriteFile("movie.mkv", bytes);
    ExpectTheWindowsFiles(folder_ / "movie.mkv", Numbered(7),
                          {"有 1 張畫面無法解碼，不佔影格編號；各檔依序為可解碼的影格。"});
}

// A copy cut off part-way has the frames before the cut; the window says what the command says
// of it: where the file ends, and the picture cut in two, when it does not decode.
TEST_F(SameFilesAsTheWindow, AFileCutOffPartWaySaysWhatTheCommandSays)
{
    ASSERT_TRUE(avitest::RunFfmpeg(
        avitest::Options("-f lavfi -i testsrc2=size=96x64:rate=250 -frames:v 40 -c:v libx264 -movflags +faststart")
            .File("whole.mp4")));
    Bytes cut = ReadFile("whole.mp4");
    cut.resize(cut.size() * 3 / 5);
    WriteFile("movie.mp4", cut);
    const CommandResult run = Run({"movie.mp4"});
    // movie.mp4: N files written to FOLDER; WHAT COULD NOT BE READ
    const std::optional<std::string> files = DigitsAfter(run.out, "movie.mp4: ");
    const std::size_t said = run.out.find("; ");
    ASSERT_TRUE(files && run.out.find(" files written to ") != std::string::npos && said != std::string::npos &&
                run.out.ends_with("\n"))
        << run.out;
    const std::string line = run.out.substr(said + 2, run.out.size() - said - 3);
    const std::optional<std::string> ends = DigitsAfter(line, "the file ends after ");
    ASSERT_TRUE(ends && line.find(*ends + " of the 40 frames its header") != std::string::npos) << line;
    std::string notices;
    if (const std::optional<std::string> lost = DigitsAfter(line, "");
        lost && (line.starts_with(*lost + " picture could not be decoded") ||
                 line.starts_with(*lost + " pictures could not be decoded")))
        notices = "有 " + *lost + " 張畫面無法解碼，不佔影格編號；各檔依序為可解碼的影格。\n";
    notices += "檔案在標頭所列 40 個影格的第 " + *ends + " 格後中斷。";
    fs::remove_all(home_ / "movie");
    ExpectTheWindowsFiles(folder_ / "movie.mp4", Numbered(std::stoi(*files)), {notices});
}

}  // namespace

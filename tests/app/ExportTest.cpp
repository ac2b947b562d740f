// Turning a video into numbered BMP files from the menu command.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

#include "AviWriter.h"
#include "ForeignNames.h"
#include "MainWindowFixture.h"
#include "ModalBoxes.h"
#include "OpenFileBox.h"
#include "FrameNames.h"
#include "Playvideo.h"
#include "TemporaryHome.h"
#include "VideoFixtures.h"

namespace fs = std::filesystem;

namespace {

// The pixel of frame f at (x, y), blue, green, red, in a pattern no two frames share.
unsigned char Channel(int f, int x, int y, int c)
{
    return static_cast<unsigned char>(f * 7 + x * 13 + y * 29 + c * 61);
}

std::size_t Stride(int width) { return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4; }

// The pixel block a frame's BMP file holds: the bottom row first, each row filled to four bytes.
Bytes FrameBlock(int f, int width, int height)
{
    Bytes block(Stride(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) block[(height - 1 - y) * Stride(width) + x * 3 + c] = Channel(f, x, y, c);
    return block;
}

// An uncompressed 24-bit AVI of frames whose pixel (x, y), y from the top, is Channel's, at a
// rate high enough that the pause between frames is (almost) nothing.
void MakeVideo(const fs::path& path, int width, int height, int frames)
{
    const fs::path raw = path.string() + ".raw";
    {
        std::ofstream out(raw, std::ios::binary);
        for (int f = 0; f < frames; ++f)
            for (int row = 0; row < height; ++row)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c) out.put(static_cast<char>(Channel(f, x, row, c)));
    }
    ASSERT_TRUE(avitest::RunFfmpeg(avitest::Options("-f rawvideo -pix_fmt bgr24 -s " + std::to_string(width) + "x" +
                                                    std::to_string(height) + " -r 2000")
                                       .Input(raw.string())
                                       .Options("-c:v rawvideo -pix_fmt bgr24 -threads 1")
                                       .File(path.string())))
        << path;
    fs::remove(raw);
}

// The visible entries of a folder (Qt's file dialog keeps its settings under the home folder).
std::vector<std::string> VisibleFilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().front() != '.') names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Numbered(int first, int last)
{
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) names.push_back(FrameFileName(i - 1));
    return names;
}

// A file of uncompressed pattern frames at a rate so high that the pause between them is nothing.
Bytes PatternVideo(std::vector<Bytes> chunks)
{
    avitest::AviSpec spec = avitest::UncompressedFile(8, 4, 0);
    spec.streams[0].chunks = std::move(chunks);
    spec.streams[0].rate = 2000;
    return avitest::WriteAvi(spec);
}

// A copy of a file of frames pattern frames cut off in the middle of frame read + 1, as a
// download or a copy broken off leaves it: its header still lists every frame, its index is gone.
Bytes CutOffVideo(int frames, int read)
{
    std::vector<Bytes> chunks;
    for (int f = 0; f < frames; ++f) chunks.push_back(avitest::PatternFrame(8, 4, f));
    Bytes file = PatternVideo(chunks);
    const std::size_t chunk = 8 + chunks[0].size();
    const std::size_t index = 8 + 16 * static_cast<std::size_t>(frames);
    file.resize(file.size() - index - static_cast<std::size_t>(frames - read) * chunk + chunk / 2);
    return file;
}

class ExportTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        CreateMainWindow().Show();
    }

    // Chooses the menu command and answers its dialog with path (cancels it when empty).
    std::vector<std::string> Export(const std::string& path) { return Export(ChooseFile(path)); }
    std::vector<std::string> Export(std::function<void(QWidget*)> answerDialog)
    {
        ModalBoxRecorder boxes(std::move(answerDialog));
        Form1->AVI1->Click();
        lastBoxes_ = boxes.boxes();
        return boxes.texts();
    }
    void ExpectBrowsingEnabled() const
    {
        EXPECT_TRUE(Form1->DriveComboBox1->Enabled());
        EXPECT_TRUE(Form1->DirectoryListBox1->Enabled());
        EXPECT_TRUE(Form1->FileListBox1->Enabled());
        EXPECT_TRUE(Form1->AVI1->Enabled());
    }
    std::string Saved(const std::string& base) const { return "已將影像儲存於 " + (home_ / base).string() + "/"; }

    const fs::path home_ = folder_ / "home";
    const TemporaryHome temporaryHome_{home_};
    std::vector<ModalBoxRecorder::Box> lastBoxes_;
};

}  // namespace

TEST(ExportNamesTest, FolderIsTheHomeFolderAndTheVideoNameWithoutItsLastExtension)
{
    const std::string home = std::getenv("HOME");
    struct Case {
        std::string video, folder;
    };
    for (const Case& c : std::vector<Case>{{"/videos/movie.avi", home + "/movie/"},
                                           {"/v/a.b.c.avi", home + "/a.b.c/"},
                                           {"/v/clip", home + "/clip/"},
                                           {"/v/MOVIE.AVI", home + "/MOVIE/"},
                                           {"/v.dir/clip", home + "/clip/"},
                                           {"/v/.avi", ""},
                                           {"/v/..avi", ""},
                                           {"/v/...avi", ""}})
        EXPECT_EQ(OutputFolderFor(c.video), c.folder) << c.video;
}

TEST(ExportNamesTest, FrameFilesAreNumberedFromOneInFourDigits)
{
    EXPECT_EQ(FrameFileName(0), "0001.bmp");
    EXPECT_EQ(FrameFileName(8), "0009.bmp");
    EXPECT_EQ(FrameFileName(9), "0010.bmp");
    EXPECT_EQ(FrameFileName(99), "0100.bmp");
    EXPECT_EQ(FrameFileName(998), "0999.bmp");
}

// Names of more than 9999 files are as wide as the largest number, so that they sort in order.
TEST(ExportNamesTest, WiderNamesForMoreFiles)
{
    for (const auto& [files, digits] : std::vector<std::pair<int, int>>{
             {0, 4}, {1, 4}, {999, 4}, {9999, 4}, {10000, 5}, {10500, 5}, {99999, 5}, {100000, 6}, {2147483647, 10}})
        EXPECT_EQ(FrameNameDigits(files), digits) << files;
    EXPECT_EQ(FrameFileName(0, 5), "00001.bmp");
    EXPECT_EQ(FrameFileName(10499, 5), "10500.bmp");
    EXPECT_EQ(FrameFileName(2147483646, 10), "2147483647.bmp");
}

TEST_F(ExportTest, SnapToSixteenGoesToTheNearestMultiple)
{
    const std::vector<std::pair<int, int>> table{
        {0, 0},    {1, 0},     {7, 0},     {8, 16},    {15, 16},   {16, 16},   {17, 16},     {24, 32}, {75, 80},
        {100, 96}, {120, 128}, {176, 176}, {244, 240}, {248, 256}, {360, 368}, {1080, 1088}, {-9, 0}};
    for (const auto& [value, snapped] : table) {
        FitToBlock16(value, value, Form1->Image3);
        EXPECT_EQ(Form1->Image3->Width(), std::max(snapped, 0)) << value;
        EXPECT_EQ(Form1->Image3->Height(), std::max(snapped, 0)) << value;
    }
}

TEST_F(ExportTest, AVideoBecomesNumberedFilesInAFolderNamedAfterIt)
{
    MakeVideo(folder_ / "movie.avi", 5, 3, 3);
    EXPECT_EQ(Export((folder_ / "movie.avi").string()), std::vector<std::string>{Saved("movie")});
    EXPECT_EQ(VisibleFilesIn(home_ / "movie"), Numbered(1, 3));
    for (int f = 0; f < 3; ++f) {
        Bytes file = ReadFile(home_ / "movie" / FrameFileName(f));
        ASSERT_EQ(file.size(), 54 + Stride(5) * 3);
        EXPECT_EQ(Bytes(file.begin() + 54, file.end()), FrameBlock(f, 5, 3)) << f;
    }
    EXPECT_EQ(Form1->OpenDlg->Filter(), "AVI 影片檔 (*.avi)|*.AVI|所有檔案 (*)|*");
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), (home_ / "movie").string());
    EXPECT_EQ(Form1->FileListBox1->Count(), 3);
    EXPECT_EQ(FrameWidth, 5);
    EXPECT_EQ(FrameHeight, 3);
    ExpectBrowsingEnabled();
}

// Frames that cannot be read are said after the closing message; their files repeat the frame
// before, and before the first frame that could be read there is no file.
struct UnreadableCase {
    const char* name;
    Bytes video;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> repeats;  // file, the file it repeats
    std::string said;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

std::vector<UnreadableCase> UnreadableCases()
{
    const Bytes bad(10, 7);
    const auto frame = [](int f) { return avitest::PatternFrame(8, 4, f); };
    std::vector<Bytes> everyOther;
    for (int f = 0; f < 20; ++f) everyOther.push_back(f % 2 == 0 ? frame(f) : bad);
    return {
        {"CutOff",
         CutOffVideo(60, 31),
         Numbered(1, 60),
         {{"0032.bmp", "0031.bmp"}, {"0060.bmp", "0031.bmp"}},
         "其中 29 個影格無法讀取（第 32–60 格），各檔重複前一影格。"},
        {"OneInTheMiddle",
         PatternVideo({frame(0), frame(1), bad, frame(3)}),
         Numbered(1, 4),
         {{"0003.bmp", "0002.bmp"}},
         "其中 1 個影格無法讀取（第 3 格），該檔重複前一影格。"},
        {"SomeBeforeTheFirstThatReads",
         PatternVideo({bad, frame(1), bad, bad, frame(4), bad}),
         Numbered(2, 6),
         {{"0003.bmp", "0002.bmp"}, {"0004.bmp", "0002.bmp"}, {"0006.bmp", "0005.bmp"}},
         "其中 4 個影格無法讀取（第 1、3–4、6 格）：前 1 格未存檔（之前沒有可讀的影格），其餘 3 格各檔重複前一影格。"},
        {"NoneReads",
         PatternVideo({bad, bad}),
         {},
         {},
         "其中 2 個影格無法讀取（第 1–2 格），未存檔（之前沒有可讀的影格）。"},
        // Ten runs: the box names the first eight.
        {"ManyRuns",
         PatternVideo(everyOther),
         Numbered(1, 20),
         {{"0002.bmp", "0001.bmp"}, {"0020.bmp", "0019.bmp"}},
         "其中 10 個影格無法讀取（第 2、4、6、8、10、12、14、16、… 格），各檔重複前一影格。"},
    };
}

class UnreadableFramesTest : public ExportTest, public ::testing::WithParamInterface<UnreadableCase> { };

TEST_P(UnreadableFramesTest, AreSaidAfterTheClosingMessage)
{
    const UnreadableCase& c = GetParam();
    WriteFile(folder_ / "movie.avi", c.video);
    EXPECT_EQ(Export((folder_ / "movie.avi").string()), (std::vector<std::string>{Saved("movie"), c.said}));
    EXPECT_EQ(lastBoxes_.back().icon, ModalBoxRecorder::Icon::None);
    EXPECT_EQ(VisibleFilesIn(home_ / "movie"), c.files);
    for (const auto& [file, repeated] : c.repeats)
        EXPECT_EQ(ReadFile(home_ / "movie" / file), ReadFile(home_ / "movie" / repeated)) << file;
    if (c.files.size() > 1) {
        EXPECT_NE(ReadFile(home_ / "movie" / c.files.front()), ReadFile(home_ / "movie" / c.files.back()));
    }
}

INSTANTIATE_TEST_SUITE_P(Videos, UnreadableFramesTest, ::testing::ValuesIn(UnreadableCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The picture on view before the export (the last frame of the one before, or a played image) is
// no frame of this video: frames before the first that can be read still have no file.
TEST_F(ExportTest, NoFileRepeatsWhatWasOnViewBeforeTheExport)
{
    MakeVideo(folder_ / "first.avi", 8, 4, 2);
    Export((folder_ / "first.avi").string());
    ASSERT_FALSE(WorkBitmap->Empty());
    WriteFile(folder_ / "second.avi", PatternVideo({Bytes(10, 7), avitest::PatternFrame(8, 4, 1)}));
    EXPECT_EQ(Export((folder_ / "second.avi").string()).size(), 2u);
    EXPECT_EQ(VisibleFilesIn(home_ / "second"), Numbered(2, 2));
}

// The dialog opens on AVI files; a phone's video is chosen among all files, converted like any
// video and said as saved.
TEST_F(ExportTest, AVideoOfAnyContainerIsChosenAmongAllFiles)
{
    MakeVideo(folder_ / "clip.avi", 8, 4, 1);
    ASSERT_TRUE(
        avitest::RunFfmpeg(avitest::Options("-f lavfi -i testsrc2=size=48x32:rate=2000 -frames:v 5 -c:v libx264")
                               .File((folder_ / "phone.mp4").string())));
    std::vector<std::string> types, aviRows, allRows;
    const auto choosePhoneVideo = [&](QWidget* modal) {
        auto* box = dynamic_cast<OpenFileBox*>(modal);
        if (!box) return;
        auto* typeBox = box->findChild<QComboBox*>();
        auto* files = box->findChild<QListWidget*>("files");
        const auto rows = [files] {
            std::vector<std::string> shown;
            for (int i = 0; i < files->count(); ++i) shown.push_back(files->item(i)->text().toStdString());
            return shown;
        };
        for (int i = 0; i < typeBox->count(); ++i) types.push_back(typeBox->itemText(i).toStdString());
        aviRows = rows();
        typeBox->setCurrentIndex(1);
        allRows = rows();
        const QList<QListWidgetItem*> phone = files->findItems("phone.mp4", Qt::MatchExactly);
        if (phone.size() != 1) return box->reject();
        files->setCurrentItem(phone.front());
        box->accept();
    };
    EXPECT_EQ(Export(choosePhoneVideo), std::vector<std::string>{Saved("phone")});
    EXPECT_EQ(types, (std::vector<std::string>{"AVI 影片檔 (*.avi)", "所有檔案 (*)"}));
    EXPECT_EQ(aviRows, std::vector<std::string>{"clip.avi"});
    EXPECT_EQ(allRows, (std::vector<std::string>{"clip.avi", "phone.mp4"}));
    EXPECT_EQ(VisibleFilesIn(home_ / "phone"), Numbered(1, 5));
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), (home_ / "phone").string());
    EXPECT_EQ(Form1->FileListBox1->Count(), 5);
    ExpectBrowsingEnabled();
}

// Frames of other containers are paced at the video's average rate, its frames over their
// duration, whether their times run steadily, vary or go back (two recordings joined).
struct PacedVideo {
    const char* name;
    std::function<void(avitest::FixtureRecipe&)> make;  // the steps that make file
    const char* file;
    int frames;
    double seconds;  // the video's own length, or at least that
};

void PrintTo(const PacedVideo& video, std::ostream* out) { *out << video.name; }

std::vector<PacedVideo> PacedVideos()
{
    const auto x264 = [](const std::string& source) {
        return "-f lavfi -i testsrc2=size=48x32:rate=25" + source + " -c:v libx264";
    };
    return {
        {"Steady", [=](avitest::FixtureRecipe& recipe) { recipe.Ffmpeg("steady.mp4", x264(" -frames:v 10")); },
         "steady.mp4", 10, 0.4},
        // Frames ever further apart, at 0, 0.04, 0.12, ... 1.16 s, the last one on view for 0.04 s:
        // their durations alone would say 0.4 s.
        {"Variable",
         [=](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("variable.mkv", x264(",setpts='N*N*0.01/TB+N/25/TB' -frames:v 10 -fps_mode passthrough"));
         },
         "variable.mkv", 10, 1.2},
        {"Joined",
         [=](avitest::FixtureRecipe& recipe) {
             recipe.Ffmpeg("first.ts", x264(" -frames:v 5"))
                 .Ffmpeg("second.ts", x264(" -frames:v 5"))
                 .Joined({"first.ts", "second.ts"}, "joined.ts");
         },
         "joined.ts", 10, 0.4},
    };
}

class PacingTest : public ExportTest, public ::testing::WithParamInterface<PacedVideo> { };

TEST_P(PacingTest, TakesAboutTheVideosOwnLength)
{
    const PacedVideo& video = GetParam();
    avitest::FixtureRecipe recipe(std::string("paced export: ") + video.name);
    video.make(recipe);
    const std::string made = recipe.Made() + "/" + video.file;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Export(made).size(), 1u);
    const double seconds = clock.elapsed() / 1000.0;
    EXPECT_EQ(VisibleFilesIn(home_ / fs::path(video.file).stem()).size(), static_cast<std::size_t>(video.frames));
    // Every frame's pause, the last one's too; beyond it the time of decoding and drawing, and
    // of a busy machine's delays, never a second a frame.
    EXPECT_GE(seconds, video.seconds * 0.95);
    EXPECT_LT(seconds, video.seconds + 3);
}

INSTANTIATE_TEST_SUITE_P(Videos, PacingTest, ::testing::ValuesIn(PacedVideos()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, AVideoOfBig5NameGivesTheFolderOfThoseBytes)
{
    MakeVideo(folder_ / "movie.avi", 5, 3, 2);
    fs::rename(folder_ / "movie.avi", folder_ / (kBig5Video + ".avi"));
    EXPECT_EQ(Export(ChooseShownFile(kVideo + ".avi")), std::vector<std::string>{Saved(kVideo)});
    EXPECT_EQ(VisibleFilesIn(home_ / kBig5Video), Numbered(1, 2));
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), (home_ / kBig5Video).string());
    EXPECT_EQ(Form1->FileListBox1->Count(), 2);
    EXPECT_EQ(Form1->FileListBox1->Item(0), "0001.bmp");
}

TEST_F(ExportTest, EveryHeaderByteOfAFrameFile)
{
    MakeVideo(folder_ / "odd.avi", 5, 3, 1);
    Export((folder_ / "odd.avi").string());
    const Bytes file = ReadFile(home_ / "odd" / "0001.bmp");
    ASSERT_EQ(file.size(), 102u);  // 54 + 16 * 3
    const Bytes header{'B', 'M', 102, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                       40,  0,   0,   0, 5, 0, 0, 0, 3, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0, 48, 0, 0, 0};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 38), header);
    EXPECT_EQ(Bytes(file.begin() + 46, file.begin() + 54), Bytes(8, 0));  // colours used and important
}

TEST_F(ExportTest, AFrameOfOneHundredBySeventyFiveSnapsTheViewOnly)
{
    MakeVideo(folder_ / "small.avi", 100, 75, 1);
    Export((folder_ / "small.avi").string());
    EXPECT_EQ(Form1->Image1->Width(), 96);
    EXPECT_EQ(Form1->Image1->Height(), 80);
    EXPECT_EQ(Form1->GroupBox1->Width(), 115);
    EXPECT_EQ(Form1->GroupBox1->Height(), 100);
    EXPECT_EQ(Form1->GroupBox2->Left(), 359);
    EXPECT_EQ(ReadFile(home_ / "small" / "0001.bmp").size(), 54 + Stride(100) * 75);
}

TEST_F(ExportTest, ACancelledDialogDoesNothing)
{
    EXPECT_TRUE(Export("").empty());
    EXPECT_TRUE(VisibleFilesIn(home_).empty());
    ExpectBrowsingEnabled();
}

TEST_F(ExportTest, AnExistingFolderKeepsTheFilesTheExportDoesNotWrite)
{
    fs::create_directory(home_ / "movie");
    for (const std::string& name : Numbered(1, 150)) std::ofstream(home_ / "movie" / name) << "earlier";
    std::ofstream(home_ / "movie" / "notes.txt") << "mine";
    MakeVideo(folder_ / "movie.avi", 2, 2, 100);
    EXPECT_EQ(Export((folder_ / "movie.avi").string()), std::vector<std::string>{Saved("movie")});
    EXPECT_NE(ReadFile(home_ / "movie" / "0100.bmp"), ReadFile(home_ / "movie" / "0101.bmp"));
    EXPECT_EQ(ReadFile(home_ / "movie" / "0010.bmp").size(), 54 + Stride(2) * 2);
    EXPECT_EQ(ReadFile(home_ / "movie" / "0101.bmp"), Bytes({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_EQ(ReadFile(home_ / "movie" / "0150.bmp"), Bytes({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_TRUE(fs::exists(home_ / "movie" / "notes.txt"));
    // The list showed the folder already; it now lists every file the folder holds.
    Form1->DirectoryListBox1->SetDirectory((home_ / "movie").string());
    EXPECT_EQ(Form1->FileListBox1->Count(), 150);
}

// A run stopped part-way (a kill, a power cut) may have left a frame file beside its place under
// a hidden name; the export removes such files, and no other file however like them.
TEST_F(ExportTest, WhatAStoppedRunLeftGoesAndNothingElse)
{
    const fs::path movie = home_ / "movie";
    fs::create_directory(movie);
    for (const char* leftover : {".0002.bmp.31337.0.tmp", ".0120.bmp.31337.7.tmp"})
        std::ofstream(movie / leftover) << "part of a file";
    const std::vector<std::string> others{"notes.txt", ".notes.txt.12.3.tmp", ".0002.bmp.12.x.tmp", ".0002.bmp.tmp",
                                          "0002.bmp.12.3.tmp"};
    for (const std::string& name : others) std::ofstream(movie / name) << "mine";
    fs::create_directory(movie / ".0003.bmp.12.3.tmp");
    MakeVideo(folder_ / "movie.avi", 2, 2, 4);
    EXPECT_EQ(Export((folder_ / "movie.avi").string()), std::vector<std::string>{Saved("movie")});
    std::vector<std::string> left = Numbered(1, 4);
    left.insert(left.end(), others.begin(), others.end());
    left.push_back(".0003.bmp.12.3.tmp");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(FilesIn(movie), left);
}

TEST_F(ExportTest, TheListShowsTheNewFilesEvenWhenItShowedTheFolderAlready)
{
    fs::create_directory(home_ / "movie");
    Form1->DirectoryListBox1->SetDirectory((home_ / "movie").string());
    ASSERT_EQ(Form1->FileListBox1->Count(), 0);
    MakeVideo(folder_ / "movie.avi", 2, 2, 4);
    Export((folder_ / "movie.avi").string());
    EXPECT_EQ(Form1->FileListBox1->Count(), 4);
}

TEST_F(ExportTest, NineHundredAndNinetyNineFramesAreTheMost)
{
    MakeVideo(folder_ / "long.avi", 1, 1, 1000);
    EXPECT_EQ(Export((folder_ / "long.avi").string()),
              (std::vector<std::string>{"Too many frame~!,program will be close.", Saved("long")}));
    EXPECT_EQ(VisibleFilesIn(home_ / "long"), Numbered(1, 999));

    MakeVideo(folder_ / "full.avi", 1, 1, 999);
    EXPECT_EQ(Export((folder_ / "full.avi").string()), std::vector<std::string>{Saved("full")});
    EXPECT_EQ(VisibleFilesIn(home_ / "full").size(), 999u);
}

// A file past 1 GB in small: a thousand frames in RIFF parts of four hundred, the main header
// counting the first part's only. The export goes on through the later parts to its limit.
TEST_F(ExportTest, AFileInRiffPartsGivesFramesOfEveryPartUpToTheMost)
{
    avitest::AviSpec spec = avitest::UncompressedFile(2, 2, 1000);
    spec.framesPerPart = 400;
    spec.streams[0].rate = 2000;
    WriteFile(folder_ / "parts.avi", avitest::WriteAvi(spec));
    EXPECT_EQ(Export((folder_ / "parts.avi").string()),
              (std::vector<std::string>{"Too many frame~!,program will be close.", Saved("parts")}));
    EXPECT_EQ(VisibleFilesIn(home_ / "parts"), Numbered(1, 999));
    for (int f : {399, 400, 800, 998}) {
        const Bytes file = ReadFile(home_ / "parts" / FrameFileName(f));
        ASSERT_EQ(file.size(), 54 + Stride(2) * 2) << f;
        EXPECT_EQ(Bytes(file.begin() + 54, file.end()), avitest::PatternFrame(2, 2, f)) << f;
    }
}

// FFmpeg reads a sound file, which holds no video.
TEST_F(ExportTest, ASoundFileIsReportedAndLeavesNoFolder)
{
    ASSERT_TRUE(
        avitest::RunFfmpeg(avitest::Options("-f lavfi -i sine -t 1 -c:a aac").File((folder_ / "sound.m4a").string())));
    EXPECT_EQ(Export((folder_ / "sound.m4a").string()), std::vector<std::string>{"無法開啟影片檔"});
    EXPECT_FALSE(fs::exists(home_ / "sound"));
    ExpectBrowsingEnabled();
}

// Past the most files a video of another container is shown up to its 1000th frame, as an AVI.
TEST_F(ExportTest, NineHundredAndNinetyNineFramesOfAnotherContainerAreTheMost)
{
    ASSERT_TRUE(
        avitest::RunFfmpeg(avitest::Options("-f lavfi -i testsrc2=size=16x16:rate=2000 -frames:v 1001 -c:v libx264")
                               .File((folder_ / "long.mp4").string())));
    EXPECT_EQ(Export((folder_ / "long.mp4").string()),
              (std::vector<std::string>{"Too many frame~!,program will be close.", Saved("long")}));
    EXPECT_EQ(VisibleFilesIn(home_ / "long"), Numbered(1, 999));
}

TEST_F(ExportTest, AFileThatIsNoVideoIsReportedAndLeavesNoFolder)
{
    std::ofstream(folder_ / "notes.avi") << "not a video at all";
    EXPECT_EQ(Export((folder_ / "notes.avi").string()), std::vector<std::string>{"無法開啟影片檔"});
    EXPECT_FALSE(fs::exists(home_ / "notes"));
    EXPECT_TRUE(VisibleFilesIn(home_).empty());
    ExpectBrowsingEnabled();
}

// A header claiming a far larger picture than its frames decode to would have each frame
// scaled up to it: 768 MB a file from a 33 KB video. Such a file does not open.
TEST_F(ExportTest, AHeaderLargerThanItsFramesIsReportedAndLeavesNoFolder)
{
    const fs::path made = folder_ / "made.avi";
    ASSERT_TRUE(
        avitest::RunFfmpeg(avitest::Options("-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 6 -c:v mpeg4 -threads 1")
                               .File(made.string())));
    WriteFile(folder_ / "claims.avi", avitest::WithClaimedFrameSize(ReadFile(made), 16000, 16000));
    EXPECT_EQ(Export((folder_ / "claims.avi").string()), std::vector<std::string>{"無法開啟影片檔"});
    EXPECT_TRUE(VisibleFilesIn(home_).empty());
}

// Only the folder the export made goes again; one that was there before stays as it was.
TEST_F(ExportTest, AFolderThatWasThereStaysWhenTheFileIsNoVideo)
{
    std::ofstream(folder_ / "notes.avi") << "not a video at all";
    for (const bool holdsAFile : {false, true}) {
        SCOPED_TRACE(holdsAFile ? "a folder holding a file" : "an empty folder");
        fs::create_directory(home_ / "notes");
        if (holdsAFile) std::ofstream(home_ / "notes" / "0001.bmp") << "earlier";
        EXPECT_EQ(Export((folder_ / "notes.avi").string()), std::vector<std::string>{"無法開啟影片檔"});
        ASSERT_TRUE(fs::is_directory(home_ / "notes"));
        EXPECT_EQ(VisibleFilesIn(home_ / "notes"),
                  holdsAFile ? std::vector<std::string>{"0001.bmp"} : std::vector<std::string>{});
        fs::remove_all(home_ / "notes");
    }
}

TEST_F(ExportTest, AVideoWithoutFramesKeepsItsFolder)
{
    WriteFile(folder_ / "empty.avi", avitest::WriteAvi(avitest::UncompressedFile(8, 4, 0)));
    EXPECT_EQ(Export((folder_ / "empty.avi").string()), std::vector<std::string>{Saved("empty")});
    ASSERT_TRUE(fs::is_directory(home_ / "empty"));
    EXPECT_TRUE(VisibleFilesIn(home_ / "empty").empty());
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), (home_ / "empty").string());
}

TEST_F(ExportTest, ANameThatGivesNoFolderIsRefused)
{
    MakeVideo(folder_ / "..avi", 2, 2, 1);
    EXPECT_EQ(Export((folder_ / "..avi").string()), std::vector<std::string>{"無法新增資料夾"});
    EXPECT_TRUE(VisibleFilesIn(home_).empty());
    EXPECT_EQ(VisibleFilesIn(folder_), std::vector<std::string>{"home"});  // nothing landed above it either
}

// The folder cannot be made where a file of its name stands; the file stays as it was.
TEST_F(ExportTest, AFileWhereTheFolderGoesIsRefused)
{
    std::ofstream(home_ / "movie") << "keep me";
    MakeVideo(folder_ / "movie.avi", 2, 2, 2);
    EXPECT_EQ(Export((folder_ / "movie.avi").string()), std::vector<std::string>{"無法新增資料夾"});
    ASSERT_TRUE(fs::is_regular_file(home_ / "movie"));
    EXPECT_EQ(ReadFile(home_ / "movie"), Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    ExpectBrowsingEnabled();
}

TEST_F(ExportTest, AFolderStandingAtAFrameNameStopsTheExport)
{
    fs::create_directories(home_ / "movie" / "0005.bmp");
    MakeVideo(folder_ / "movie.avi", 2, 2, 8);
    EXPECT_EQ(Export((folder_ / "movie.avi").string()),
              std::vector<std::string>{"Cannot create file " + (home_ / "movie" / "0005.bmp").string() + "."});
    EXPECT_EQ(lastBoxes_[0].icon, ModalBoxRecorder::Icon::Critical);
    EXPECT_EQ(VisibleFilesIn(home_ / "movie"), Numbered(1, 5));  // 0005.bmp is still the folder
    EXPECT_TRUE(fs::is_directory(home_ / "movie" / "0005.bmp"));
    ExpectBrowsingEnabled();
}

TEST_F(ExportTest, AReadOnlyFrameFileIsNotReplaced)
{
    fs::create_directory(home_ / "movie");
    std::ofstream(home_ / "movie" / "0002.bmp") << "keep me";
    fs::permissions(home_ / "movie" / "0002.bmp",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    MakeVideo(folder_ / "movie.avi", 2, 2, 4);
    EXPECT_EQ(Export((folder_ / "movie.avi").string()),
              std::vector<std::string>{"Cannot create file " + (home_ / "movie" / "0002.bmp").string() + "."});
    EXPECT_EQ(ReadFile(home_ / "movie" / "0002.bmp"), Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    EXPECT_EQ(VisibleFilesIn(home_ / "movie"), Numbered(1, 2));
}

TEST_F(ExportTest, AWriteThatFailsPartWayLeavesTheEarlierFile)
{
    MakeVideo(folder_ / "movie.avi", 64, 64, 2);
    fs::create_directory(home_ / "movie");
    std::ofstream(home_ / "movie" / "0001.bmp") << "earlier";

    // A file size limit below one frame's file: the write is cut off part-way.
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::vector<std::string> texts = Export((folder_ / "movie.avi").string());
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_EQ(texts, std::vector<std::string>{"Stream write error."});
    EXPECT_EQ(VisibleFilesIn(home_ / "movie"), std::vector<std::string>{"0001.bmp"});
    EXPECT_EQ(ReadFile(home_ / "movie" / "0001.bmp"), Bytes({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    ExpectBrowsingEnabled();
}

TEST_F(ExportTest, NoSecondExportWhileOneRuns)
{
    MakeVideo(folder_ / "movie.avi", 2, 2, 20);
    bool lockedDuringExport = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (fs::exists(home_ / "movie" / "0002.bmp"))
            lockedDuringExport = !Form1->AVI1->Enabled() && !Form1->FileListBox1->Enabled();
    });
    watch.start(0);
    Export((folder_ / "movie.avi").string());
    EXPECT_TRUE(lockedDuringExport);
    ExpectBrowsingEnabled();
}

TEST_F(ExportTest, ClosingTheWindowEndsTheExportAndKeepsTheFilesWritten)
{
    MakeVideo(folder_ / "movie.avi", 2, 2, 200);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (fs::exists(home_ / "movie" / "0003.bmp")) Form1->Close();
    });
    watch.start(0);
    const std::vector<std::string> texts = Export((folder_ / "movie.avi").string());
    EXPECT_TRUE(texts.empty());  // no final message once the window is gone
    const std::size_t written = VisibleFilesIn(home_ / "movie").size();
    EXPECT_GE(written, 3u);
    EXPECT_LT(written, 200u);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(ExportTest, ClosingTheWindowEndsTheExportOfAnotherContainerToo)
{
    ASSERT_TRUE(
        avitest::RunFfmpeg(avitest::Options("-f lavfi -i testsrc2=size=16x16:rate=200 -frames:v 200 -c:v libx264")
                               .File((folder_ / "movie.mp4").string())));
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (fs::exists(home_ / "movie" / "0003.bmp")) Form1->Close();
    });
    watch.start(0);
    EXPECT_TRUE(Export((folder_ / "movie.mp4").string()).empty());
    const std::size_t written = VisibleFilesIn(home_ / "movie").size();
    EXPECT_GE(written, 3u);
    EXPECT_LT(written, 200u);
    EXPECT_TRUE(Application->Terminated());
}

// The menu command as a person uses it: the real menu, a path typed into the open dialog, the
// message at the end; then the numbered files on disk and the lists on the new folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FfmpegRun.h"
#include "Files.h"
#include "ProgramSession.h"
#include "TestBitmaps.h"
#include "WindowPlaces.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 64, kHeight = 48;
const std::vector<Rgb> kFrames{{255, 0, 0}, {0, 160, 0}, {0, 0, 255}};

// An uncompressed AVI of those frames, ten a second.
fs::path MakeVideo(const fs::path& folder)
{
    for (std::size_t i = 0; i < kFrames.size(); ++i)
        WriteBmp((folder / ("frame" + std::to_string(i + 1) + ".bmp")).string(), kWidth, kHeight,
                 [&](int, int) { return kFrames[i]; });
    const fs::path video = folder / "clip.avi";
    EXPECT_TRUE(avitest::RunFfmpeg(avitest::Options("-framerate 10")
                                       .Input((folder / "frame%d.bmp").string())
                                       .Options("-c:v rawvideo -pix_fmt bgr24 -threads 1")
                                       .File(video.string())));
    return video;
}

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bottom-left pixel of a 24-bit BMP file, which lies first in its pixels.
Rgb FirstStoredPixel(const std::string& bmp)
{
    if (bmp.size() < 57) return {-1, -1, -1};
    auto byte = [&](std::size_t at) { return static_cast<int>(static_cast<unsigned char>(bmp[at])); };
    return {byte(56), byte(55), byte(54)};
}

TEST(ExportTest, MenuCommandWritesNumberedFilesAndTheListsShowThem)
{
    ProgramSession session;
    const fs::path video = MakeVideo(session.Home());
    ASSERT_TRUE(session.Start()) << session.HowItEnded();
    const VirtualDisplay& display = session.Display();

    display.Click({session.WindowOrigin().x + places::kFirstMenu.x, session.WindowOrigin().y + places::kFirstMenu.y});
    display.Keys({"Down", "Return"});
    ASSERT_TRUE(Eventually([&] { return !display.Windows("^開啟$").empty(); })) << "no open dialog";
    display.Type(video.string());
    display.Keys({"Return"});

    const fs::path folder = session.Home() / "clip";
    const std::uintmax_t fileSize = 54 + kWidth * 3 * kHeight;
    const auto written = [&] {
        for (std::size_t i = 1; i <= kFrames.size(); ++i) {
            std::error_code missing;
            const std::uintmax_t size = fs::file_size(folder / ("000" + std::to_string(i) + ".bmp"), missing);
            if (missing || size < fileSize) return false;
        }
        return true;
    };
    EXPECT_TRUE(Eventually(written)) << "no frame files in " << folder;
    // The closing message says where the files went; Enter closes it.
    ASSERT_TRUE(Eventually([&] { return !display.Windows("^framescope$").empty(); })) << "no closing message";
    display.Keys({"Return"});
    ASSERT_TRUE(Eventually([&] { return display.Windows("^framescope$").empty(); })) << "the message stays";

    for (std::size_t i = 0; i < kFrames.size(); ++i) {
        const std::string bmp = Contents(folder / ("000" + std::to_string(i + 1) + ".bmp"));
        EXPECT_EQ(bmp.size(), fileSize) << "frame " << i + 1;
        EXPECT_EQ(FirstStoredPixel(bmp), kFrames[i]) << "frame " << i + 1;
    }
    EXPECT_FALSE(fs::exists(folder / "0004.bmp"));

    // The file list shows the new folder's three files: each of the first three rows takes the
    // selection, and a click below them leaves it on the third, where Up moves it to the second.
    const auto selected = [&](int row) {
        return session.ClientPixel(display.Shoot(), places::FileRow(row).x + 90, places::FileRow(row).y) ==
               places::kSelection;
    };
    for (int row = 0; row < 3; ++row) {
        display.Click(session.Screen(places::FileRow(row).x, places::FileRow(row).y));
        EXPECT_TRUE(Eventually([&] { return selected(row); })) << "no entry in row " << row;
    }
    display.Click(session.Screen(places::FileRow(3).x, places::FileRow(3).y));
    display.Keys({"Up"});
    EXPECT_TRUE(Eventually([&] { return selected(1) && !selected(3); })) << "the list holds more than the three files";
    EXPECT_TRUE(session.ProgramRunning()) << session.HowItEnded();
}

// Chooses the menu command and waits for its open dialog; the dialog's window.
std::string OpenExportDialog(const ProgramSession& session)
{
    const VirtualDisplay& display = session.Display();
    display.Click({session.WindowOrigin().x + places::kFirstMenu.x, session.WindowOrigin().y + places::kFirstMenu.y});
    display.Keys({"Down", "Return"});
    std::vector<std::string> dialogs;
    Eventually([&] { return !(dialogs = display.Windows("^開啟$")).empty(); });
    return dialogs.empty() ? "" : dialogs.front();
}

// The same, with the video's path typed into the dialog.
void ExportTyped(const ProgramSession& session, const fs::path& video)
{
    ASSERT_NE(OpenExportDialog(session), "") << "no open dialog";
    session.Display().Type(video.string());
    session.Display().Keys({"Return"});
}

bool BoxShown(const VirtualDisplay& display) { return !display.Windows("^framescope$").empty(); }

// An AVI file cut off part-way, as a broken download leaves it, exports with a second box after
// the closing message, saying which frames could not be read; a whole one shows none. The
// files are avi2bmp's.
TEST(ExportTest, FramesThatCouldNotBeReadAreSaidInASecondBox)
{
    ProgramSession session;
    const fs::path whole = session.Home() / "whole.avi";
    ASSERT_TRUE(avitest::RunFfmpeg(
        avitest::Options("-f lavfi -i testsrc2=size=64x48:rate=50 -frames:v 60 -c:v rawvideo -pix_fmt bgr24 -threads 1")
            .File(whole.string())));
    const std::string bytes = Contents(whole);
    const fs::path cut = session.Home() / "cut.avi";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 3 / 5);
    ASSERT_TRUE(session.Start()) << session.HowItEnded();
    const VirtualDisplay& display = session.Display();

    // The whole file: once its closing message is gone the lists take clicks again, so the
    // export has ended, with no second box.
    ASSERT_NO_FATAL_FAILURE(ExportTyped(session, whole));
    ASSERT_TRUE(Eventually([&] { return BoxShown(display); }, 30000)) << "no closing message";
    display.Keys({"Return"});
    const Point row = places::FileRow(0);
    display.Click(session.Screen(row.x, row.y));
    EXPECT_TRUE(Eventually([&] {
        return session.ClientPixel(display.Shoot(), row.x + 90, row.y) == places::kSelection;
    })) << "the lists stay disabled";
    EXPECT_FALSE(BoxShown(display)) << "a second box for a whole file";

    // The cut file: a second box, which Enter closes in turn.
    ASSERT_NO_FATAL_FAILURE(ExportTyped(session, cut));
    ASSERT_TRUE(Eventually([&] { return BoxShown(display); }, 30000)) << "no closing message";
    const std::string closing = display.Windows("^framescope$").front();
    display.Keys({"Return"});
    std::vector<std::string> second;
    ASSERT_TRUE(Eventually([&] {
        second = display.Windows("^framescope$");
        return !second.empty() && second.front() != closing;
    })) << "no second box";
    const Area place = display.Place(second.front());
    // The box holds one line of text across a band of the dialog's grey.
    EXPECT_GT(display.Shoot(place).Count(place, Rgb{0, 0, 0}), 100) << "an empty box";
    display.Keys({"Return"});
    ASSERT_TRUE(Eventually([&] { return !BoxShown(display); })) << "the second box stays";

    for (const fs::path& video : {whole, cut}) {
        const fs::path theirs = session.Home() / ("avi2bmp-" + video.stem().string());
        RunCommand({AVI2BMP, "--quiet", "-o", theirs.string(), video.string()}, {}, 60000);
        const std::vector<std::string> names = FilesIn(theirs);
        EXPECT_EQ(names.size(), 60u) << video;
        EXPECT_EQ(FilesIn(session.Home() / video.stem()), names) << video;
        for (const std::string& name : names)
            EXPECT_EQ(Contents(session.Home() / video.stem() / name), Contents(theirs / name)) << video << " " << name;
    }
    EXPECT_EQ(Contents(session.Home() / "cut" / "0060.bmp"), Contents(session.Home() / "cut" / "0059.bmp"));
    EXPECT_NE(Contents(session.Home() / "whole" / "0060.bmp"), Contents(session.Home() / "whole" / "0059.bmp"));
    EXPECT_TRUE(session.ProgramRunning()) << session.HowItEnded();
}

// A video of another container, chosen as a person chooses it: the dialog's type line switched
// to all files with the pointer, the file clicked in its list, then the open button. Its files
// must be avi2bmp's for the same video, byte for byte.
struct OtherVideo {
    const char* name;
    const char* file;
    std::string encode;  // ffmpeg's options for a moving test picture of 64 × 48
    bool turned;  // recorded lying, as a phone held upright records, with a display matrix that turns it
};

void PrintTo(const OtherVideo& video, std::ostream* out) { *out << video.name; }

const std::vector<OtherVideo> kOtherVideos{
    {"H264Mp4", "clip.mp4", "-c:v libx264", false},
    {"PhoneClip", "phone.mp4", "-c:v libx264", true},
    {"Vp9Webm", "clip.webm", "-c:v libvpx-vp9 -g 10", false},
};

// Twenty frames at fifty a second, in folder.
fs::path MakeVideo(const OtherVideo& video, const fs::path& folder)
{
    const fs::path made = folder / video.file;
    const fs::path encoded = video.turned ? folder.parent_path() / ("lying" + made.extension().string()) : made;
    EXPECT_TRUE(avitest::RunFfmpeg(
        avitest::Options("-f lavfi -i testsrc2=size=64x48:rate=50 -frames:v 20 " + video.encode + " -threads 1")
            .File(encoded.string())));
    if (video.turned) {
        EXPECT_TRUE(avitest::RunFfmpeg(
            avitest::Input(encoded.string()).Options("-c copy -metadata:s:v rotate=90").File(made.string())));
    }
    return made;
}

class OtherContainerTest : public ::testing::TestWithParam<OtherVideo> { };

bool Near(const Rgb& colour, const Rgb& to)
{
    return std::abs(colour.red - to.red) <= 8 && std::abs(colour.green - to.green) <= 8 &&
           std::abs(colour.blue - to.blue) <= 8;
}

// The first row of the list the type line opens that is drawn in the selection colour, and its
// last, in the dialog's places.
std::pair<int, int> SelectedTypeRows(const VirtualDisplay& display, Point dialog)
{
    const Screenshot shot = display.Shoot();
    int first = -1, last = -1;
    for (int y = places::kDialogTypeLine.y - 40; y < places::kDialogTypeLine.y + 80; ++y)
        if (shot.Pixel(dialog.x + places::kDialogTypeColumn, dialog.y + y) == places::kSelection) {
            if (first < 0) first = y;
            last = y;
        }
    return {first, last};
}

TEST_P(OtherContainerTest, IsChosenAmongAllFilesWithThePointerAndGivesAvi2bmpsFiles)
{
    const OtherVideo& video = GetParam();
    ProgramSession session;
    // The dialog opens in the folder the program started in.
    const fs::path made = MakeVideo(video, session.Pictures());
    ASSERT_TRUE(session.Start()) << session.HowItEnded();
    const VirtualDisplay& display = session.Display();

    const std::string opened = OpenExportDialog(session);
    ASSERT_NE(opened, "") << "no open dialog";
    const Area box = display.Place(opened);
    const Point dialog{box.left, box.top};
    const auto at = [&](Point place) { return Point{dialog.x + place.x, dialog.y + place.y}; };

    // The type line opens its list over itself, the chosen type marked; all files lie below it.
    display.Click(at(places::kDialogTypeLine));
    std::pair<int, int> marked{-1, -1};
    ASSERT_TRUE(Eventually([&] { return (marked = SelectedTypeRows(display, dialog)).first >= 0; }))
        << "the type line shows no list";
    const int rowHeight = marked.second - marked.first + 1;
    display.Click({dialog.x + places::kDialogTypeColumn, dialog.y + marked.second + 1 + rowHeight / 2});
    ASSERT_TRUE(Eventually([&] { return SelectedTypeRows(display, dialog).first < 0; })) << "the list stays open";

    // Among all files the video is the folder's only one; a click chooses it. The list draws
    // its chosen row in shades of the selection colour.
    const Point firstFile = at(places::kDialogFirstFile);
    display.Click(firstFile);
    ASSERT_TRUE(Eventually([&] {
        return Near(display.Shoot().Pixel(firstFile.x + 100, firstFile.y), places::kSelection);
    })) << "no file listed among all files";
    display.Click({box.left + box.width - places::kDialogOpenFromRight.x, box.top + places::kDialogOpenFromRight.y});

    const fs::path folder = session.Home() / fs::path(video.file).stem();
    ASSERT_TRUE(Eventually([&] { return !display.Windows("^framescope$").empty(); }, 30000)) << "no closing message";
    display.Keys({"Return"});
    ASSERT_TRUE(Eventually([&] { return display.Windows("^framescope$").empty(); })) << "the message stays";

    const fs::path theirs = session.Home() / "avi2bmp";
    RunCommand({AVI2BMP, "--quiet", "-o", theirs.string(), made.string()}, {}, 60000);
    const std::vector<std::string> names = FilesIn(theirs);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(FilesIn(folder), names);
    for (const std::string& name : names) EXPECT_EQ(Contents(folder / name), Contents(theirs / name)) << name;
    const std::string first = Contents(folder / "0001.bmp");
    ASSERT_GE(first.size(), 26u);
    const auto side = [&](std::size_t at) {
        return static_cast<unsigned char>(first[at]) | static_cast<unsigned char>(first[at + 1]) << 8;
    };
    EXPECT_EQ(side(18), video.turned ? 48 : 64);  // width
    EXPECT_EQ(side(22), video.turned ? 64 : 48);  // height
    EXPECT_TRUE(session.ProgramRunning()) << session.HowItEnded();
}

INSTANTIATE_TEST_SUITE_P(Videos, OtherContainerTest, ::testing::ValuesIn(kOtherVideos),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

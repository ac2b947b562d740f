// The menu command as a person uses it: the real menu, a path typed into the open dialog, the
// message at the end; then the numbered files on disk and the lists on the new folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    RunCommand({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-framerate", "10", "-i",
                (folder / "frame%d.bmp").string(), "-c:v", "rawvideo", "-pix_fmt", "bgr24", "-threads", "1",
                video.string()},
               {}, 30000);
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

}  // namespace

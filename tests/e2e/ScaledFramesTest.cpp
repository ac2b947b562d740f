// On a window Qt scales, the frames of the drive box and of the folder and file lists show
// whole on the screen, the edges where two of them face each other included.
#include <gtest/gtest.h>

#include <string>

#include "FrameGaps.h"
#include "ProgramSession.h"
#include "TestBitmaps.h"
#include "WindowPlaces.h"

namespace {

class ScaledFramesTest : public ::testing::TestWithParam<double> {
protected:
    ScaledFramesTest() : session_(GetParam()) { }

    // The gaps in each control's frame, named after the control; "" when all are whole.
    std::string Gaps(const Screenshot& shot) const
    {
        const Point origin = session_.Screen(0, 0);
        const PictureScale at{double(origin.x), double(origin.y), session_.Scale()};
        const auto isFrame = [&](int x, int y) {
            const Rgb pixel = shot.Pixel(x, y);
            return FrameShade(pixel.red, pixel.green, pixel.blue);
        };
        std::string gaps;
        for (const auto& [name, area] : {std::pair{"drive box", places::kDriveArea},
                                         {"folder list", places::kFolderListArea},
                                         {"file list", places::kFileListArea}}) {
            const std::string found = FrameGaps({area.left, area.top, area.width, area.height}, at, isFrame);
            if (!found.empty()) gaps += std::string(name) + ": " + found;
        }
        return gaps;
    }

    ProgramSession session_;
};

TEST_P(ScaledFramesTest, FileBrowserFramesAreWhole)
{
    for (const char* name : {"a.bmp", "b.bmp"})
        WriteBmp((session_.Pictures() / name).string(), 8, 8, [](int, int) { return Rgb{10, 20, 30}; });
    ASSERT_TRUE(session_.Start()) << session_.HowItEnded();
    // The focus frame, which would cover the drive box's own, goes on to the Play button.
    session_.Display().Keys({"Tab", "Tab", "Tab"});
    std::string gaps;
    EXPECT_TRUE(Eventually([&] { return (gaps = Gaps(session_.Display().Shoot())).empty(); }, 5000)) << gaps;
    EXPECT_TRUE(session_.ProgramRunning()) << session_.HowItEnded();
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledFramesTest, ::testing::Values(1.0, 1.25, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "Scale" + std::to_string(static_cast<int>(info.param * 100));
                         });

}  // namespace

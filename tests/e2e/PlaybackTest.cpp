// Playback driven as a person drives it: the pointer picks the first file, the keyboard reaches
// the track bar through the tab order and sets the speed, the buttons play and pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProgramSession.h"
#include "TestBitmaps.h"
#include "WindowPlaces.h"

namespace {

const std::vector<Rgb> kFrames{{255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};

class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t i = 0; i < kFrames.size(); ++i)
            WriteBmp((session_.Pictures() / (std::to_string(i + 1) + ".bmp")).string(), 48, 32,
                     [&](int, int) { return kFrames[i]; });
        ASSERT_TRUE(session_.Start()) << session_.HowItEnded();
    }

    Rgb Shown() const
    {
        return session_.ClientPixel(session_.Display().Shoot(), places::kView.x + 5, places::kView.y + 5);
    }
    bool Shows(const Rgb& colour) const { return Shown() == colour; }

    // The first and last columns of the track bar's thumb, from the bar's left edge: the
    // thumb is the one near-white thing on the bar.
    std::pair<int, int> Thumb() const
    {
        const Screenshot shot = session_.Display().Shoot();
        int first = -1, last = -1;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < places::kTrackBarWidth; ++x) {
                const Rgb pixel = session_.ClientPixel(shot, places::kTrackBar.x + x, places::kTrackBar.y + y);
                if (pixel.red < 0xF5 || pixel.green < 0xF5 || pixel.blue < 0xF5) continue;
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
            }
        return {first, last};
    }
    bool ThumbAtLeftEnd() const { return Thumb().first >= 0 && Thumb().first <= 3; }
    bool ThumbAtRightEnd() const { return Thumb().second >= places::kTrackBarWidth - 4; }

    void Click(Point client) const { session_.Display().Click(session_.Screen(client.x, client.y)); }

    ProgramSession session_;
};

TEST_F(PlaybackTest, KeyboardSpeedPlayToTheEndAndPause)
{
    ASSERT_GE(Thumb().first, 6) << "the bar starts at 3 images a second";
    Click(places::FileRow(0));
    // From the file list the tab order goes to Play, Pause, then the track bar.
    session_.Display().Keys({"Tab", "Tab", "Tab", "Home"});
    ASSERT_TRUE(Eventually([&] { return ThumbAtLeftEnd(); })) << "Home did not take the bar to 1 image a second";

    Click(places::kPlay);
    // A second a file: a loaded machine may take that long to look, so any file but the last will do.
    const auto playing = [&] {
        const Rgb shown = Shown();
        return std::find(kFrames.begin(), kFrames.end() - 1, shown) != kFrames.end() - 1;
    };
    ASSERT_TRUE(Eventually(playing)) << "Play did not show the files";
    Click(places::kPause);
    session_.Display().Keys({"Tab", "End"});
    ASSERT_TRUE(Eventually([&] { return ThumbAtRightEnd(); })) << "End did not take the bar to 30 images a second";
    // The keys came after the click, so Pause has been handled by now.
    const Rgb paused = Shown();
    ASSERT_NE(paused, kFrames.back()) << "paused too late to tell";
    // Twenty periods at the new speed: a timer still running would have shown the next file.
    EXPECT_FALSE(Eventually([&] { return !Shows(paused); }, 700)) << "playback went on after Pause";

    Click(places::kPlay);
    EXPECT_TRUE(Eventually([&] { return Shows(kFrames.back()); })) << "Play did not run to the last file";
    EXPECT_TRUE(session_.ProgramRunning()) << session_.HowItEnded();
}

}  // namespace

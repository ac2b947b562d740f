// The window from the keyboard alone: the menu bar by F10 or a tap of Alt, the focus visible on
// every control that takes it, Home and End in a list that nothing has been chosen in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramSession.h"
#include "TestBitmaps.h"
#include "WindowPlaces.h"

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            WriteBmp((session_.Pictures() / name).string(), 8, 8, [](int, int) { return Rgb{10, 20, 30}; });
        ASSERT_TRUE(session_.Start()) << session_.HowItEnded();
    }

    const VirtualDisplay& Display() const { return session_.Display(); }

    // 附屬功能 drawn in the selection colour, as it is while the bar has the keys.
    bool MenuHighlighted() const
    {
        const Point window = session_.WindowOrigin();
        const Area entry{window.x + places::kFirstMenu.x - 20, window.y + places::kFirstMenu.y - 8, 60, 16};
        return Display().Shoot().Count(entry, places::kSelection) > 200;
    }
    bool DialogShown() const { return !Display().Windows("^開啟$").empty(); }
    // The menu open below the bar, its first command drawn in the selection colour, as the keys
    // that open it leave it.
    bool MenuOpen() const
    {
        const Point window = session_.WindowOrigin();
        const Area command{window.x + 10, window.y + places::kFirstMenu.y + 14, 120, 14};
        return Display().Shoot().Count(command, places::kSelection) > 600;
    }
    bool FileSelected(int row) const
    {
        const Point at = places::FileRow(row);
        return session_.ClientPixel(Display().Shoot(), at.x + 90, at.y) == places::kSelection;
    }
    // The frame covers the control's edge, two pixels wide.
    static bool Framed(const ProgramSession& session, const Screenshot& shot, const Area& control)
    {
        return shot.Count(session.ClientArea(control.left, control.top, control.width, control.height),
                          places::kFocusFrame) >= 2 * (control.width + control.height);
    }
    // Just one control shows the frame: this one.
    bool OnlyFramed(const Area& control) const
    {
        const Screenshot shot = Display().Shoot();
        int framed = 0;
        for (const Area& area : kFocusable) framed += Framed(session_, shot, area);
        return framed == 1 && Framed(session_, shot, control);
    }
    // A click below the list's rows gives it the focus and chooses nothing.
    void FocusTheFileList() const
    {
        const Point below = places::FileRow(5);
        Display().Click(session_.Screen(below.x, below.y));
    }

    static inline const std::vector<Area> kFocusable{places::kTrackBarArea,   places::kPlayArea,
                                                     places::kPauseArea,      places::kDriveArea,
                                                     places::kFolderListArea, places::kFileListArea};
    ProgramSession session_;
};

}  // namespace

TEST_F(KeyboardTest, F10OrATapOfAltGiveTheMenuBarTheKeysAndEscGivesThemBack)
{
    for (const std::string key : {"F10", "alt"}) {
        SCOPED_TRACE(key);
        FocusTheFileList();
        ASSERT_TRUE(Eventually([&] { return OnlyFramed(places::kFileListArea); }));
        ASSERT_FALSE(MenuHighlighted());
        Display().Keys({key});
        EXPECT_TRUE(Eventually([&] { return MenuHighlighted(); })) << "附屬功能 is not highlighted";
        EXPECT_FALSE(DialogShown()) << "the menu's command ran";
        Display().Keys({"Escape"});
        EXPECT_TRUE(Eventually([&] { return !MenuHighlighted(); })) << "the menu bar kept the keys";
        // The keys are the file list's again, which has nothing chosen yet.
        Display().Keys({"End"});
        EXPECT_TRUE(Eventually([&] { return FileSelected(2) && !FileSelected(0); }))
            << "End did not choose the last file";
        Display().Keys({"Home"});
        EXPECT_TRUE(Eventually([&] { return FileSelected(0) && !FileSelected(2); }))
            << "Home did not choose the first file";
    }
    // Down or Enter opens the menu, whose first command Enter then runs. Each key waits for
    // what the one before brings, as a person would: a key sent before the menu has taken the
    // keyboard goes to the window instead. Without a window manager nothing gives the window
    // the keys back once the dialog has gone: a click does.
    for (const std::string opener : {"Down", "Return"}) {
        SCOPED_TRACE(opener);
        FocusTheFileList();
        ASSERT_TRUE(Eventually([&] { return OnlyFramed(places::kFileListArea); }));
        Display().Keys({"F10"});
        ASSERT_TRUE(Eventually([&] { return MenuHighlighted(); }));
        ASSERT_FALSE(MenuOpen()) << "F10 alone opened the menu";
        Display().Keys({opener});
        ASSERT_TRUE(Eventually([&] { return MenuOpen(); })) << "the menu did not open";
        Display().Keys({"Return"});
        EXPECT_TRUE(Eventually([&] { return DialogShown(); })) << "no open dialog";
        Display().Keys({"Escape"});
        EXPECT_TRUE(Eventually([&] { return !DialogShown(); }));
    }
    EXPECT_TRUE(session_.ProgramRunning()) << session_.HowItEnded();
}

TEST_F(KeyboardTest, TheFocusIsFramedOnEveryControlAlongTheTabOrder)
{
    FocusTheFileList();
    EXPECT_TRUE(Eventually([&] { return OnlyFramed(places::kFileListArea); })) << "the file list";
    struct Step {
        const char* control;
        Area area;
    };
    for (const Step& step : std::vector<Step>{{"播放", places::kPlayArea},
                                              {"暫停", places::kPauseArea},
                                              {"the track bar", places::kTrackBarArea},
                                              {"the drive box", places::kDriveArea},
                                              {"the folder list", places::kFolderListArea},
                                              {"the file list", places::kFileListArea}}) {
        Display().Keys({"Tab"});
        EXPECT_TRUE(Eventually([&] { return OnlyFramed(step.area); })) << step.control;
    }
    EXPECT_TRUE(session_.ProgramRunning()) << session_.HowItEnded();
}

// The main window as built from its description: places, settings, links and the frame layout.
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <fstream>

#include "MainWindowFixture.h"

namespace {

// Checks a newly built window against fixed numbers and texts, then what follows when the frame
// size or the folder changes. The window tests get their form from the fixture and read it back
// through the components' properties or through the Qt widgets beneath them. Files that the list
// should show from the start must be in folder_ before the form is created, because the list is
// read while the form is built. The layout test sets the globals FrameWidth and FrameHeight itself
// and calls LayoutFrameViews directly, so it needs no image. The drive test passes in its own list
// of mounts and needs no window.
struct Place {
    std::string name;
    int left, top, width, height;
    std::string caption;  // empty: no caption to check
    Qt::CursorShape cursor;
};

// Left and top count from the control's parent, not from the window: Image1 and Image2 both stand
// at 8, 16, each in its own group box. Rows are looked up by name, so their order here carries no
// meaning.
const std::vector<Place> kPlaces{
    {"GroupBox1", 224, 32, 121, 129, "前向影像", Qt::ArrowCursor},
    {"GroupBox2", 384, 32, 121, 129, "後向影像", Qt::ArrowCursor},
    {"Image2", 8, 16, 105, 105, "", Qt::CrossCursor},
    {"GroupBox6", 8, 16, 161, 321, "播放連續BMP影像", Qt::ArrowCursor},
    {"DriveComboBox1", 8, 88, 145, 19, "", Qt::PointingHandCursor},
    {"DirectoryListBox1", 8, 112, 145, 97, "", Qt::PointingHandCursor},
    {"FileListBox1", 8, 216, 145, 97, "", Qt::PointingHandCursor},
    {"Image1", 8, 16, 105, 105, "", Qt::CrossCursor},
    {"Button2", 8, 56, 65, 25, "播放", Qt::PointingHandCursor},
    {"Button1", 88, 56, 65, 25, "暫停", Qt::PointingHandCursor},
    {"Image3", 232, 40, 105, 105, "", Qt::ArrowCursor},
    {"Chart1", 8, 352, 161, 145, "", Qt::ArrowCursor},
    {"Label1", 11, 32, 63, 13, "1...................", Qt::ArrowCursor},
    {"Label2", 72, 32, 66, 13, "15..................", Qt::ArrowCursor},
    {"Label3", 136, 32, 18, 13, "30..", Qt::ArrowCursor},
    {"TrackBar1", 7, 16, 145, 17, "", Qt::SplitHCursor},
    {"Image4", 392, 48, 105, 105, "", Qt::ArrowCursor},
    {"Image5", 232, 248, 105, 105, "", Qt::ArrowCursor},
    {"Image6", 352, 248, 105, 105, "", Qt::ArrowCursor},
    {"Image7", 472, 248, 105, 105, "", Qt::ArrowCursor},
    {"Label4", 232, 232, 3, 13, "", Qt::ArrowCursor},
    {"Label5", 352, 232, 3, 13, "", Qt::ArrowCursor},
    {"Label6", 472, 232, 3, 13, "", Qt::ArrowCursor},
};

// The caption sits under a different property in each Qt class, so the widget's type decides which
// one is read. A widget of another type gives an empty text.
std::string CaptionOf(QWidget* widget)
{
    if (auto* box = qobject_cast<QGroupBox*>(widget)) return box->title().toStdString();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text().toStdString();
    return "";
}

// Writes a single byte, which is no valid bitmap; that is enough for the list tests, since the
// file list goes by name and does not open the files. The stream is a temporary, so the file is
// closed when the statement ends.
void Touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

}  // namespace

TEST_F(MainWindowTest, WindowHasItsCaptionPlaceSizeAndColour)
{
    TForm1& form = ShowMainWindow();
    EXPECT_EQ(form.Caption(), "Form1");
    EXPECT_EQ(form.Left(), 333);
    EXPECT_EQ(form.Top(), 151);
    EXPECT_EQ(form.Width(), 914);
    EXPECT_EQ(form.Height(), 703);
    EXPECT_EQ(form.window()->palette().color(QPalette::Window), QColor(166, 202, 240));
    EXPECT_EQ(form.window()->font().pixelSize(), 11);
}

TEST_F(MainWindowTest, WindowShowsTheProgramsIconAtEveryThemeSize)
{
    const QIcon icon = CreateMainWindow().window()->windowIcon();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral(FRAMESCOPE_ICON_DIR "/framescope-%1.png").arg(size);
        // Both sides are brought to one pixel format first, because QImage compares unequal when
        // the formats differ in more than the alpha channel's use, even if the picture is the
        // same.
        EXPECT_EQ(icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << size << " pixels";
    }
}

TEST_F(MainWindowTest, EveryControlStandsAtItsPlaceWithItsCaptionAndCursor)
{
    TForm1& form = CreateMainWindow();
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.name);
        // The result is null both when no component has that name and when the component found is
        // not a TControl. The assertion below then ends the test before the pointer is used, and
        // the trace names the row.
        auto* control = dynamic_cast<TControl*>(form.FindComponent(place.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Left(), place.left);
        EXPECT_EQ(control->Top(), place.top);
        EXPECT_EQ(control->Width(), place.width);
        EXPECT_EQ(control->Height(), place.height);
        // Rows without a caption skip the check instead of demanding an empty text.
        if (!place.caption.empty()) {
            EXPECT_EQ(CaptionOf(control->widget()), place.caption);
        }
        EXPECT_EQ(control->widget()->cursor().shape(), place.cursor);
    }
}

// The places in kPlaces mean something only together with the parent, so a control under the wrong
// parent could pass the place test and still show elsewhere.
TEST_F(MainWindowTest, ControlsSitInTheirParents)
{
    TForm1& form = CreateMainWindow();
    EXPECT_EQ(form.Image1->widget()->parentWidget(), form.GroupBox1->widget());
    EXPECT_EQ(form.Image2->widget()->parentWidget(), form.GroupBox2->widget());
    for (TControl* inPanel : std::vector<TControl*>{form.TrackBar1, form.Label1, form.Button2, form.Button1,
                                                    form.DriveComboBox1, form.DirectoryListBox1, form.FileListBox1})
        EXPECT_EQ(inPanel->widget()->parentWidget(), form.GroupBox6->widget()) << inPanel->Name();
    EXPECT_EQ(form.Image3->widget()->parentWidget(), form.window()->centralWidget());
}

// Checks the five steps between neighbours in the order given, not the step from TrackBar1 back to
// the start. Button2 comes before Button1.
TEST_F(MainWindowTest, TabMovesThroughThePlayerPanelInItsOrder)
{
    TForm1& form = CreateMainWindow();
    const std::vector<TControl*> order{form.DriveComboBox1, form.DirectoryListBox1, form.FileListBox1,
                                       form.Button2,        form.Button1,           form.TrackBar1};
    // The next control that can take the focus, passing over the parts inside a control.
    const auto nextStop = [&](QWidget* from) {
        // Qt's focus chain is a ring that also holds widgets which take no focus and the inner
        // parts of compound controls. If nothing else qualifies, the walk comes back to its start
        // and returns it, which fails the comparison instead of looping forever.
        QWidget* next = from->nextInFocusChain();
        while (next != from && (next->focusPolicy() == Qt::NoFocus || next->focusProxy() || !next->isEnabled() ||
                                (next->parentWidget() && next->parentWidget() != form.GroupBox6->widget() &&
                                 next->parentWidget() != form.window()->centralWidget())))
            next = next->nextInFocusChain();
        return next;
    };
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_EQ(nextStop(order[i - 1]->widget()), order[i]->widget()) << order[i]->Name();
}

TEST_F(MainWindowTest, SettingsOfTheTimerTrackBarPieAndMenu)
{
    TForm1& form = CreateMainWindow();
    EXPECT_FALSE(form.Timer1->Enabled());
    // The interval agrees with the track bar's starting position: 1000 / 3 gives 333 in whole
    // milliseconds.
    EXPECT_EQ(form.Timer1->Interval(), 333);
    EXPECT_EQ(form.TrackBar1->Min(), 1);
    EXPECT_EQ(form.TrackBar1->Max(), 30);
    EXPECT_EQ(form.TrackBar1->Position(), 3);
    // The pie has no slices until a pixel has been read.
    EXPECT_EQ(form.Series1->Count(), 0);
    EXPECT_FALSE(form.Series1->MarksVisible());
    EXPECT_TRUE(form.GroupBox1->DoubleBuffered());
    EXPECT_TRUE(form.GroupBox2->DoubleBuffered());
    EXPECT_EQ(form.FileListBox1->Mask(), "*.BMP");

    const QList<QAction*> top = form.window()->menuBar()->actions();
    // The sizes are asserted, not just expected, because the next lines index the lists.
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0]->text().toStdString(), "附屬功能");
    ASSERT_NE(top[0]->menu(), nullptr);
    const QList<QAction*> items = top[0]->menu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text().toStdString(), "*.avi  轉 *.bmp");
}

// The box is 15 wider and 25 higher than the frame, and the second box begins 20 to the right of
// the first. For 320 x 240 that gives 335 x 265 and 224 + 335 + 20 = 579; for 1 x 1 it gives 16 x
// 26 and 260.
TEST_F(MainWindowTest, LayoutFollowsTheFrameSize)
{
    TForm1& form = CreateMainWindow();
    struct Case {
        int width, height;
        int boxWidth, boxHeight, secondLeft;
    };
    for (const Case& c : std::vector<Case>{{320, 240, 335, 265, 579}, {1, 1, 16, 26, 260}, {100, 75, 115, 100, 359}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // LayoutFrameViews takes no arguments and reads the frame size from these two globals, so
        // they must be set before the call.
        FrameWidth = c.width;
        FrameHeight = c.height;
        for (int call = 0; call < 2; ++call) {  // a second call with the same size moves nothing
            LayoutFrameViews();
            EXPECT_EQ(form.GroupBox1->Width(), c.boxWidth);
            EXPECT_EQ(form.GroupBox1->Height(), c.boxHeight);
            EXPECT_EQ(form.GroupBox2->Width(), c.boxWidth);
            EXPECT_EQ(form.GroupBox2->Height(), c.boxHeight);
            EXPECT_EQ(form.GroupBox1->Left(), 224);
            EXPECT_EQ(form.GroupBox1->Top(), 32);
            EXPECT_EQ(form.GroupBox2->Left(), c.secondLeft);
            EXPECT_EQ(form.GroupBox2->Top(), 32);
        }
    }
}

TEST_F(MainWindowTest, FileListShowsTheBmpFilesOfTheStartFolder)
{
    // The mask ignores case, so three spellings of the extension match. The hidden file, the name
    // that only contains .bmp and the folder named like a bitmap must all stay out.
    for (const char* name : {"b.BMP", "a.bmp", "C.Bmp", "notes.txt", ".hidden.bmp", "x.bmp.txt"}) Touch(folder_ / name);
    std::filesystem::create_directory(folder_ / "folder.bmp");
    TForm1& form = CreateMainWindow();
    std::vector<std::string> listed;
    for (int i = 0; i < form.FileListBox1->Count(); ++i) listed.push_back(form.FileListBox1->Item(i));
    // The order ignores case as well; by plain byte values C.Bmp would come first.
    EXPECT_EQ(listed, (std::vector<std::string>{"a.bmp", "b.BMP", "C.Bmp"}));
    // Nothing is selected at the start, which is the state in which Play begins with PlayIndex at
    // -1.
    EXPECT_EQ(form.FileListBox1->ItemIndex(), -1);
    EXPECT_EQ(form.DirectoryListBox1->Directory(), folder_.string());
    EXPECT_EQ(form.FileListBox1->Directory(), folder_.string());
}

TEST_F(MainWindowTest, EmptyFolderGivesAnEmptyList)
{
    TForm1& form = CreateMainWindow();
    EXPECT_EQ(form.FileListBox1->Count(), 0);
}

TEST_F(MainWindowTest, MovingTheFolderMovesTheFileListAndTheCurrentDirectory)
{
    std::filesystem::create_directory(folder_ / "sub");
    Touch(folder_ / "sub" / "one.bmp");
    TForm1& form = CreateMainWindow();

    // Opening the sub-folder's entry, as a double-click does.
    int subRow = -1;
    // The row is searched for by its text instead of being assumed. When nothing matches, subRow
    // stays -1 and the assertion stops the test before OpenEntry is called with it.
    for (int i = 0; i < form.DirectoryListBox1->Count(); ++i)
        if (form.DirectoryListBox1->Item(i).find("sub") != std::string::npos) subRow = i;
    ASSERT_GE(subRow, 0);
    form.DirectoryListBox1->OpenEntry(subRow);
    EXPECT_EQ(form.FileListBox1->Directory(), (folder_ / "sub").string());
    // The working directory belongs to the whole process, so changing the folder in the form also
    // changes how relative paths resolve everywhere in the program.
    EXPECT_EQ(std::filesystem::current_path(), folder_ / "sub");
    ASSERT_EQ(form.FileListBox1->Count(), 1);
    EXPECT_EQ(form.FileListBox1->Item(0), "one.bmp");

    // Setting the folder from code moves all three; the drive box shows the folder's drive.
    form.DirectoryListBox1->SetDirectory(folder_.string());
    EXPECT_EQ(form.FileListBox1->Count(), 0);
    EXPECT_EQ(std::filesystem::current_path(), folder_);
    // The expected drive is computed from the mounts of the machine running the test, since the
    // folder may lie on any of them.
    EXPECT_EQ(form.DriveComboBox1->Drive(), TDriveComboBox::DriveOf(folder_.string(), TDriveComboBox::Drives()));
}

// The file is written after the form has read the folder. Setting the same folder again leaves the
// old list of 0 entries, and only Update finds the new file.
TEST_F(MainWindowTest, FileListIsReadAgainOnlyForAnotherFolder)
{
    TForm1& form = CreateMainWindow();
    Touch(folder_ / "late.bmp");
    form.DirectoryListBox1->SetDirectory(folder_.string());
    EXPECT_EQ(form.FileListBox1->Count(), 0);
    form.FileListBox1->Update();
    EXPECT_EQ(form.FileListBox1->Count(), 1);
}

// A mount counts only when it matches whole path parts: /homework starts with the letters of /home
// but belongs to /. A folder that is itself a mount gives that mount, and / takes what no longer
// mount covers.
TEST(DriveTest, DriveOfAFolderIsTheLongestMountAbove)
{
    const std::vector<std::string> drives{"/", "/home", "/media/usb"};
    EXPECT_EQ(TDriveComboBox::DriveOf("/home/ann/videos", drives), "/home");
    EXPECT_EQ(TDriveComboBox::DriveOf("/homework", drives), "/");
    EXPECT_EQ(TDriveComboBox::DriveOf("/media/usb", drives), "/media/usb");
    EXPECT_EQ(TDriveComboBox::DriveOf("/tmp", drives), "/");
}

// The window as the pointer and the keyboard meet it: which control lies under a point (the
// one that gets the click or the move, and whose cursor shows), and what the keys do on the
// track bar, the buttons and the lists.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QWidget>
#include <fstream>

#include "FocusFrame.h"
#include "MainWindowFixture.h"

namespace {

class WindowInputTest : public MainWindowTest {
protected:
    // The window after playback has shown a 320 x 240 picture: the views and boxes at that
    // size, and the form's empty image places moved onto the boxes' corners.
    TForm1& ShowingA320x240Picture()
    {
        QImage picture(320, 240, QImage::Format_RGB888);
        picture.fill(qRgb(10, 20, 30));
        EXPECT_TRUE(picture.save(QString::fromStdString((folder_ / "picture.bmp").string()), "BMP"));
        TForm1& form = ShowMainWindow();
        PlayIndex = 0;
        form.Timer1Timer(form.Timer1);
        EXPECT_EQ(FrameWidth, 320);
        return form;
    }
    // The control of the form that the topmost widget at that point of the client area belongs to.
    static std::string ControlAt(const TForm1& form, QPoint at)
    {
        for (QWidget* widget = form.window()->centralWidget()->childAt(at); widget; widget = widget->parentWidget())
            for (const std::string& name : kControls)
                if (static_cast<TControl*>(form.FindComponent(name))->widget() == widget) return name;
        return "";
    }
    static Qt::CursorShape CursorAt(const TForm1& form, QPoint at)
    {
        QWidget* widget = form.window()->centralWidget()->childAt(at);
        return widget ? widget->cursor().shape() : Qt::ArrowCursor;
    }
    static void Press(QWidget* widget, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    static inline const std::vector<std::string> kControls{
        "GroupBox1",    "GroupBox2", "Image2",  "GroupBox6", "DriveComboBox1", "DirectoryListBox1",
        "FileListBox1", "Image1",    "Button2", "Button1",   "Image3",         "Chart1",
        "Label1",       "Label2",    "Label3",  "TrackBar1", "Image4",         "Image5",
        "Image6",       "Image7",    "Label4",  "Label5",    "Label6"};
};

}  // namespace

TEST_F(WindowInputTest, WindowedControlsLieAboveTheImagesAndLabelsOfTheirParent)
{
    const TForm1& form = ShowingA320x240Picture();
    const QPoint view(232, 48), backView(587, 48), panel(8, 16);
    struct Case {
        QPoint at;  // in the client area
        std::string control;
        Qt::CursorShape cursor;
    };
    for (const Case& c : std::vector<Case>{
             {view + QPoint(10, 10), "Image1", Qt::CrossCursor},  // under Image3, moved onto GroupBox1
             {view + QPoint(2, 190), "Image1", Qt::CrossCursor},  // Label4
             {view + QPoint(10, 235), "Image1", Qt::CrossCursor},  // Image5
             {view + QPoint(170, 220), "Image1", Qt::CrossCursor},  // Image6
             {view + QPoint(319, 239), "Image1", Qt::CrossCursor},  // Image7
             {backView + QPoint(10, 10), "Image2", Qt::CrossCursor},  // under Image4, moved onto GroupBox2
             {QPoint(226, 40), "GroupBox1", Qt::ArrowCursor},  // the box's own border, under Image3
             {QPoint(240, 320), "Image5", Qt::ArrowCursor},  // nothing windowed there
             {panel + QPoint(20, 32), "TrackBar1", Qt::SplitHCursor},  // the bar's last row, over Label1
             {panel + QPoint(73, 38), "Label2", Qt::ArrowCursor},  // the later label over the earlier
             {panel + QPoint(40, 68), "Button2", Qt::PointingHandCursor},
             {panel + QPoint(120, 68), "Button1", Qt::PointingHandCursor},
             {panel + QPoint(40, 96), "DriveComboBox1", Qt::PointingHandCursor},
             {panel + QPoint(40, 150), "DirectoryListBox1", Qt::PointingHandCursor},
             {panel + QPoint(40, 250), "FileListBox1", Qt::PointingHandCursor},
             {QPoint(60, 420), "Chart1", Qt::ArrowCursor},
         }) {
        SCOPED_TRACE(std::to_string(c.at.x()) + ", " + std::to_string(c.at.y()));
        EXPECT_EQ(ControlAt(form, c.at), c.control);
        EXPECT_EQ(CursorAt(form, c.at), c.cursor);
    }
}

TEST_F(WindowInputTest, GraphicControlsStayBeneathWhenMadeMovedResizedShownOrRaised)
{
    QWidget parent;
    parent.resize(200, 200);
    TGroupBox box("Box", &parent);
    box.widget()->setGeometry(0, 0, 60, 60);
    TImage image("Image", &parent);  // made after the box, at the same corner
    image.widget()->setGeometry(0, 0, 100, 100);
    TLabel label("Label", &parent);
    label.widget()->setGeometry(50, 50, 100, 100);
    const auto at = [&](int x, int y) { return parent.childAt(x, y); };
    EXPECT_EQ(at(30, 30), box.widget());
    EXPECT_EQ(at(80, 80), label.widget()) << "the later graphic control is on top";
    EXPECT_EQ(at(20, 80), image.widget()) << "a graphic control takes the mouse where nothing windowed covers it";

    TButton button("Button", &parent);
    button.widget()->setGeometry(70, 70, 20, 20);
    EXPECT_EQ(at(80, 80), button.widget());

    image.SetLeft(10);
    image.SetWidth(150);
    label.widget()->hide();
    label.widget()->show();
    parent.show();
    image.widget()->raise();
    label.widget()->raise();
    EXPECT_EQ(at(30, 30), box.widget());
    EXPECT_EQ(at(80, 80), button.widget());
    EXPECT_EQ(at(120, 60), label.widget());
    EXPECT_EQ(at(20, 80), image.widget());
}

TEST_F(WindowInputTest, TrackBarKeysMoveAsOnTheDescribedPlatform)
{
    TForm1& form = CreateMainWindow();
    QWidget* bar = form.TrackBar1->widget();
    struct Case {
        int key;
        int position;  // from 10
    };
    // Right and Down go up by one, Left and Up down; the page is two positions.
    for (const Case& c : std::vector<Case>{{Qt::Key_Right, 11},
                                           {Qt::Key_Down, 11},
                                           {Qt::Key_Left, 9},
                                           {Qt::Key_Up, 9},
                                           {Qt::Key_PageDown, 12},
                                           {Qt::Key_PageUp, 8},
                                           {Qt::Key_Home, 1},
                                           {Qt::Key_End, 30}}) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        form.TrackBar1->SetPosition(10);
        Press(bar, c.key);
        EXPECT_EQ(form.TrackBar1->Position(), c.position);
        EXPECT_EQ(form.Timer1->Interval(), 1000 / c.position);
    }
}

TEST_F(WindowInputTest, EnterOnTheFocusedButtonPressesIt)
{
    TForm1& form = CreateMainWindow();
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        form.Timer1->SetEnabled(true);
        Press(form.Button1->widget(), key);
        EXPECT_FALSE(form.Timer1->Enabled()) << QKeySequence(key).toString().toStdString();
    }
}

TEST_F(WindowInputTest, ArrowsHomeAndEndChooseTheFileEnterDoesNothing)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) std::ofstream(folder_ / name) << "x";
    TForm1& form = CreateMainWindow();
    QWidget* list = form.FileListBox1->widget();
    ASSERT_EQ(form.FileListBox1->ItemIndex(), -1);
    struct Case {
        int key;
        int entry;
    };
    for (const Case& c : std::vector<Case>{{Qt::Key_Down, 0},
                                           {Qt::Key_Down, 1},
                                           {Qt::Key_End, 2},
                                           {Qt::Key_Down, 2},
                                           {Qt::Key_Up, 1},
                                           {Qt::Key_Home, 0},
                                           {Qt::Key_Up, 0},
                                           {Qt::Key_Return, 0}}) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        Press(list, c.key);
        EXPECT_EQ(form.FileListBox1->ItemIndex(), c.entry);
    }
    EXPECT_EQ(CurrentDirectory(), folder_.string());
}

// A list that has just been read has no entry chosen: after a click it has no current entry
// either, after Tab the first is current without being chosen. Home and End choose all the same.
TEST_F(WindowInputTest, HomeAndEndInAFreshlyShownFileListChooseTheFirstAndLastEntry)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) std::ofstream(folder_ / name) << "x";
    TForm1& form = ShowMainWindow();
    form.window()->activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return form.window()->isActiveWindow(); }));
    QWidget* list = form.FileListBox1->widget();
    struct Case {
        Qt::FocusReason reason;
        int key;
        int entry;
    };
    for (const Case& c : std::vector<Case>{{Qt::MouseFocusReason, Qt::Key_End, 2},
                                           {Qt::MouseFocusReason, Qt::Key_Home, 0},
                                           {Qt::TabFocusReason, Qt::Key_End, 2},
                                           {Qt::TabFocusReason, Qt::Key_Home, 0}}) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() +
                     (c.reason == Qt::TabFocusReason ? " after Tab" : " after a click"));
        form.Button2->widget()->setFocus();
        form.FileListBox1->Update();
        list->setFocus(c.reason);
        ASSERT_TRUE(PumpUntil([&] { return list->hasFocus(); }));
        ASSERT_EQ(form.FileListBox1->ItemIndex(), -1);
        Press(list, c.key);
        EXPECT_EQ(form.FileListBox1->ItemIndex(), c.entry);
    }
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) std::filesystem::remove(folder_ / name);
    form.FileListBox1->Update();
    Press(list, Qt::Key_End);
    EXPECT_EQ(form.FileListBox1->ItemIndex(), -1) << "an empty list has nothing to choose";
}

// Each control that takes the focus shows it by the frame on its edge, however it got it, and
// loses the frame with the focus.
TEST_F(WindowInputTest, TheFocusedControlIsFramed)
{
    std::ofstream(folder_ / "a.bmp") << "x";
    TForm1& form = ShowMainWindow();
    form.window()->activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return form.window()->isActiveWindow(); }));
    const auto framed = [](TControl* control) {
        const QImage image = control->widget()->grab().toImage();
        const QColor colour = FocusFrameColour();
        for (const QPoint at :
             {QPoint(0, image.height() / 2), QPoint(image.width() / 2, 1),
              QPoint(image.width() - 1, image.height() / 2), QPoint(image.width() / 2, image.height() - 2)})
            if (image.pixelColor(at) != colour) return false;
        return true;
    };
    const std::vector<TControl*> controls{form.DriveComboBox1, form.DirectoryListBox1, form.FileListBox1,
                                          form.Button2,        form.Button1,           form.TrackBar1};
    for (TControl* control : controls) {
        SCOPED_TRACE(control->Name());
        control->widget()->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(PumpUntil([&] { return control->widget()->hasFocus(); }));
        Pump(20);
        EXPECT_TRUE(framed(control));
        for (TControl* other : controls) {
            if (other == control) continue;
            EXPECT_FALSE(framed(other)) << other->Name();
        }
    }
}

TEST_F(WindowInputTest, EnterOpensTheFolderThatTheArrowsChose)
{
    std::filesystem::create_directories(folder_ / "inner");
    TForm1& form = CreateMainWindow();
    QWidget* folders = form.DirectoryListBox1->widget();
    Press(folders, Qt::Key_Down);  // from the folder's own entry to its first sub-folder
    EXPECT_EQ(form.DirectoryListBox1->Directory(), folder_.string()) << "moving alone opens nothing";
    Press(folders, Qt::Key_Return);
    EXPECT_EQ(form.DirectoryListBox1->Directory(), (folder_ / "inner").string());
    EXPECT_EQ(form.FileListBox1->Directory(), (folder_ / "inner").string());
    Press(folders, Qt::Key_Up);
    Press(folders, Qt::Key_Enter);
    EXPECT_EQ(form.DirectoryListBox1->Directory(), folder_.string());
}

TEST_F(WindowInputTest, TheChartIsNoTabStop)
{
    TForm1& form = CreateMainWindow();
    EXPECT_EQ(form.Chart1->widget()->focusPolicy(), Qt::NoFocus);
}

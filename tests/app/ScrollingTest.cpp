// Frame views larger than the window scroll under scroll bars and the wheel; the player's
// panel and the pie stay, and the layout's own numbers never move.
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QScrollBar>
#include <QWheelEvent>

#include "MainWindowFixture.h"

namespace {

class ScrollingTest : public MainWindowTest {
protected:
    // Plays a file of that size as the timer does, so the layout follows it.
    void Play(int width, int height)
    {
        QImage picture(width, height, QImage::Format_RGB888);
        picture.fill(Qt::darkCyan);
        const std::string name = std::to_string(width) + "x" + std::to_string(height) + ".bmp";
        ASSERT_TRUE(picture.save(QString::fromStdString((folder_ / name).string()), "BMP"));
        Form1->FileListBox1->Update();
        for (int i = 0; i < Form1->FileListBox1->Count(); ++i)
            if (Form1->FileListBox1->Item(i) == name) PlayIndex = i;
        Form1->Timer1Timer(Form1->Timer1);
        ASSERT_EQ(FrameWidth, width);
    }
    static QWidget* Client() { return Form1->window()->centralWidget(); }
    static QScrollBar* Bar(Qt::Orientation orientation)
    {
        for (QScrollBar* bar : Client()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            if (bar->orientation() == orientation) return bar;
        return nullptr;
    }
    static QScrollBar* Across() { return Bar(Qt::Horizontal); }
    static QScrollBar* Down() { return Bar(Qt::Vertical); }
    // Where the control shows on the screen, in the client area.
    static QPoint Shown(const TControl* control) { return control->widget()->mapTo(Client(), QPoint(0, 0)); }
    // Turns the wheel by notches over a point of the client area, as a spontaneous wheel
    // event that reached the client area would.
    static void Wheel(QPoint at, int notches, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QWheelEvent wheel(at, Client()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, keys,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Client(), &wheel);
    }
    static QPoint OverFirstView() { return Shown(Form1->Image1) + QPoint(20, 20); }
};

}  // namespace

TEST_F(ScrollingTest, FrameViewsInsideTheWindowNeedNoBars)
{
    ShowMainWindow();
    Play(64, 48);
    ASSERT_NE(Across(), nullptr);
    ASSERT_NE(Down(), nullptr);
    EXPECT_FALSE(Across()->isVisible());
    EXPECT_FALSE(Down()->isVisible());
    Wheel(OverFirstView(), 3);
    EXPECT_EQ(Shown(Form1->GroupBox1), QPoint(224, 32));
}

TEST_F(ScrollingTest, BarsReachTheFarEdgesOfTheBackwardView)
{
    TForm1& form = ShowMainWindow();
    Play(2000, 1500);
    ASSERT_TRUE(Across()->isVisible());
    ASSERT_TRUE(Down()->isVisible());
    const QPoint panel = Shown(form.GroupBox6), chart = Shown(form.Chart1);

    Across()->setValue(Across()->maximum());
    Down()->setValue(Down()->maximum());
    // The backward view's far corner meets the bars; the form's own places stay as laid out.
    const QRect second(Shown(form.GroupBox2), form.GroupBox2->widget()->size());
    EXPECT_EQ(second.right() + 1, Down()->x());
    EXPECT_EQ(second.bottom() + 1, Across()->y());
    EXPECT_EQ(form.GroupBox1->Left(), 224);
    EXPECT_EQ(form.GroupBox1->Top(), 32);
    EXPECT_EQ(form.GroupBox2->Left(), 224 + 2015 + 20);
    EXPECT_EQ(form.Image3->Left(), form.GroupBox1->Left());
    // What lies over the views goes with them; the panel and the chart stay.
    EXPECT_EQ(Shown(form.Image3), Shown(form.GroupBox1));
    EXPECT_EQ(Shown(form.Label6) - Shown(form.GroupBox1), QPoint(472 - 224, 232 - 32));
    EXPECT_EQ(Shown(form.GroupBox6), panel);
    EXPECT_EQ(Shown(form.Chart1), chart);
}

TEST_F(ScrollingTest, ThePlaceStaysWhileTheFramesKeepTheirSize)
{
    TForm1& form = ShowMainWindow();
    Play(2000, 1500);
    Across()->setValue(700);
    Down()->setValue(400);
    Play(2000, 1500);
    EXPECT_EQ(Shown(form.GroupBox1), QPoint(224 - 700, 32 - 400));
    EXPECT_EQ(form.GroupBox1->Left(), 224);

    // A smaller frame that still reaches past the right edge: the place goes no further than
    // the new far edge, and nothing is left to scroll down.
    Play(400, 300);
    ASSERT_TRUE(Across()->isVisible());
    EXPECT_FALSE(Down()->isVisible());
    EXPECT_EQ(Across()->value(), Across()->maximum());
    EXPECT_EQ(Shown(form.GroupBox1), QPoint(224 - Across()->maximum(), 32));
    EXPECT_EQ(Shown(form.GroupBox2).x() + form.GroupBox2->Width(), Across()->width());
}

TEST_F(ScrollingTest, WheelScrollsDownWithShiftAcrossButNotOverThePanel)
{
    TForm1& form = ShowMainWindow();
    Play(2000, 1500);
    const int notch = QApplication::wheelScrollLines() * Down()->singleStep();
    Wheel(OverFirstView(), 2);
    EXPECT_EQ(Shown(form.GroupBox1), QPoint(224, 32 - 2 * notch));
    Wheel(OverFirstView(), 1, Qt::ShiftModifier);
    EXPECT_EQ(Shown(form.GroupBox1), QPoint(224 - notch, 32 - 2 * notch));
    Wheel(OverFirstView(), -1);
    EXPECT_EQ(Shown(form.GroupBox1), QPoint(224 - notch, 32 - notch));
    // Over the bare client area too; over the panel and the chart, which stay, not at all.
    Wheel(QPoint(200, 600), 1);
    EXPECT_EQ(Shown(form.GroupBox1), QPoint(224 - notch, 32 - 2 * notch));
    Wheel(Shown(form.GroupBox6) + QPoint(3, 3), 1);
    Wheel(Shown(form.Chart1) + QPoint(50, 50), 1, Qt::ShiftModifier);
    EXPECT_EQ(Shown(form.GroupBox1), QPoint(224 - notch, 32 - 2 * notch));
}

TEST_F(ScrollingTest, ThePieReadsThePixelUnderThePointerWhereverTheViewsLie)
{
    TForm1& form = ShowMainWindow();
    QImage picture(1200, 900, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    ASSERT_TRUE(picture.save(QString::fromStdString((folder_ / "picture.bmp").string()), "BMP"));
    form.FileListBox1->Update();
    PlayIndex = 0;
    form.Timer1Timer(form.Timer1);
    Across()->setValue(650);
    Down()->setValue(200);
    ASSERT_EQ(Down()->value(), 200);

    // The pointer over client point (600, 300) lies over the picture's pixel that shows there.
    const QPoint client(600, 300);
    const QPoint pixel = client - Shown(form.Image1);
    QWidget* view = form.Image1->widget();
    QMouseEvent move(QEvent::MouseMove, QPointF(pixel), QPointF(view->mapTo(form.window(), pixel)),
                     QPointF(view->mapToGlobal(pixel)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    const QRgb expected = picture.pixel(pixel);
    ASSERT_EQ(form.Series1->Count(), 3);
    EXPECT_EQ(form.Series1->Value(0), qRed(expected));
    EXPECT_EQ(form.Series1->Value(1), qGreen(expected));
    EXPECT_EQ(form.Series1->Value(2), qBlue(expected));
    EXPECT_EQ(pixel, QPoint(600 - (232 - 650), 300 - (48 - 200)));
}

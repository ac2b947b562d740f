// The application object: the exception box, events that throw, building a form, ending the loop.
#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include "MainWindowFixture.h"
#include "ModalBoxes.h"
#include "SysUtils.h"

namespace {

// Not derived from std::exception, so a handler for that type does not catch it.
struct Foreign { };

// A small form whose handlers throw, to watch what the layer does with what escapes.
class TThrowingForm : public TForm {
public:
    static const TFormDescription Description;
    static const THandlerTable Handlers;

    // The base is initialised first, from Description and Handlers, and only then are the two
    // pointers fetched by name. The names and types asked for here must match the entries in
    // Description.
    explicit TThrowingForm(TComponent* owner)
        : TForm(owner, Description, Handlers),
          Button1(Component<TButton>("Button1")),
          Timer1(Component<TTimer>("Timer1"))
    { }
    // The message ends in a letter, so the box is expected to show it with a full stop added:
    // "0005.bmp" becomes "0005.bmp.".
    void Button1Click(TObject*) { throw Exception("Cannot create file /x/0005.bmp"); }
    void Timer1Timer(TObject*)
    {
        // Counted before the throw, so the failing tick is number 1 and any later count proves
        // that the timer fired again afterwards.
        ++ticks;
        if (ticks == 1) throw Foreign{};
    }

    TButton* Button1;
    TTimer* Timer1;
    int ticks = 0;
};

// Events name their handlers as strings, which must match keys in Handlers. The timer starts
// disabled, so no tick can add a box until a test enables it.
const TFormDescription TThrowingForm::Description{
    "Throwing",
    "Throwing",
    0,
    0,
    200,
    100,
    0x00FFFFFF,
    "Sans",
    11,
    "",
    {{"Button1", TComponentKind::Button, "", 8, 8, 60, 20, {{"Caption", "Go"}}, {{"OnClick", "Button1Click"}}},
     {"Timer1",
      TComponentKind::Timer,
      "",
      0,
      0,
      0,
      0,
      {{"Enabled", false}, {"Interval", 5}},
      {{"OnTimer", "Timer1Timer"}}}},
};
const THandlerTable TThrowingForm::Handlers{
    {"Button1Click", &TThrowingForm::Button1Click},
    {"Timer1Timer", &TThrowingForm::Timer1Timer},
};

// A form whose description names a setting that does not exist.
class TBrokenForm : public TForm {
public:
    explicit TBrokenForm(TComponent* owner) : TForm(owner, Description(), {}) { }
    static TFormDescription Description()
    {
        return {"Broken",
                "Broken",
                0,
                0,
                100,
                100,
                0,
                "Sans",
                11,
                "",
                {{"Label1", TComponentKind::Label, "", 0, 0, 10, 10, {{"Colour", 3}}}}};
    }
};

}  // namespace

TEST(ExceptionBoxTest, AFullStopFollowsALetterOrDigitOnly)
{
    struct Case {
        std::string message, shown;
    };
    // The last character decides: "Error 42" gains a stop, while "Done.", "~!" and ")" stay as
    // they are. The empty text stays empty, which is also what a thrown non-exception shows.
    for (const Case& c : std::vector<Case>{{"Stream write error", "Stream write error."},
                                           {"Error 42", "Error 42."},
                                           {"Done.", "Done."},
                                           {"Too many frame~!", "Too many frame~!"},
                                           {"(see above)", "(see above)"},
                                           {"", ""}})
        EXPECT_EQ(ExceptionBoxText(c.message), c.shown) << c.message;
}

TEST(ExceptionBoxTest, TitleComesFromTheExecutableName)
{
    // The folder is dropped in each case. A name without a dot keeps its case; one with a dot is
    // cut at the first and gets a capital followed by small letters, so "PLAY.VIDEO.bin" gives
    // "Play", not "Play.video".
    EXPECT_EQ(DefaultTitle("/usr/bin/framescope"), "framescope");
    EXPECT_EQ(DefaultTitle("/opt/FrameScope.exe"), "Framescope");
    EXPECT_EQ(DefaultTitle("PLAY.VIDEO.bin"), "Play");
}

// Qt's own texts come from its Traditional Chinese translations, whatever the locale; the
// layer's own error texts stay as the platform words them.
TEST_F(MainWindowTest, QtsButtonsSpeakTheWindowsLanguage)
{
    QMessageBox box(QMessageBox::Critical, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().toStdString(), "確定");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), "取消");

    ModalBoxRecorder boxes;
    TThrowingForm* form = nullptr;
    Application->CreateForm(form);
    // click() emits its signal before it returns, so the handler has thrown and the box has been
    // recorded by the next line. The recorder must therefore exist before the click. The form need
    // not be shown for this.
    static_cast<QAbstractButton*>(form->Button1->widget())->click();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Cannot create file /x/0005.bmp."});
}

TEST_F(MainWindowTest, WhatEscapesAHandlerIsShownAndTheLoopGoesOn)
{
    TThrowingForm* form = nullptr;
    ModalBoxRecorder boxes;
    Application->CreateForm(form);
    form->Show();

    static_cast<QAbstractButton*>(form->Button1->widget())->click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Cannot create file /x/0005.bmp.");
    EXPECT_EQ(boxes.boxes()[0].caption, Application->Title());
    EXPECT_EQ(boxes.boxes()[0].icon, ModalBoxRecorder::Icon::Critical);

    // A thrown object that is no exception gives an empty box; the timer keeps ticking.
    form->Timer1->SetEnabled(true);
    // Tick 1 throws, so reaching 3 takes two more ticks after the failure.
    ASSERT_TRUE(PumpUntil([&] { return form->ticks >= 3; }));
    // One box from the button and one from tick 1; the later ticks add none. The assertion also
    // guards the index 1 used next.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, "");
    EXPECT_TRUE(form->Timer1->Enabled());
}

TEST_F(MainWindowTest, AFormThatCannotBeBuiltLeavesNoWindow)
{
    TBrokenForm* form = nullptr;
    // The exception leaves the base constructor, so no TBrokenForm ever exists. Both the caller's
    // pointer and the main form must end up null, although the main form is normally set before a
    // form's constructor body runs.
    EXPECT_THROW(Application->CreateForm(form), std::exception);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(MainWindowTest, MainFormIsSetBeforeTheConstructorBodyAndTheLoopEndsWhenItIsClosed)
{
    CreateMainWindow();
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_NE(WorkBitmap, nullptr);
    // Queued before Run, which does not return until the loop ends; the close then happens from
    // inside the running loop.
    QTimer::singleShot(50, [] { Form1->Close(); });
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Application->MainForm(), nullptr);  // the window went with the loop
}

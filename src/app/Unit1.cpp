/*
 * Runs the main window: a timer plays the BMP files of the file list, the mouse over a frame
 * charts the colour beneath it, and a menu entry exports a video. Playback turns on PlayIndex:
 * Button2Click sets it and starts Timer1, each tick shows that entry and moves on, and the tick
 * that finds it past the list's end stops the timer. WorkBitmap serves both playback and the
 * export, and FrameWidth and FrameHeight carry the current frame's size to LayoutFrameViews, so
 * they must be set before it is called.
 */
#include "Unit1.h"

#include <string>

#include "Playvideo.h"

TForm1* Form1 = nullptr;
TBitmap* WorkBitmap = nullptr;
// The list entry the next tick shows; negative when none is chosen.
int PlayIndex = 0;
int FrameWidth = 0;
int FrameHeight = 0;
TColor PixelColour = 0;
// Lives as long as the process; its contents are undefined until the first mouse move writes them.
unsigned char* ColourBytes = new unsigned char[3];

namespace {

constexpr TColor kRedSlice = 0x0000FF;
constexpr TColor kGreenSlice = 0x008000;
constexpr TColor kBlueSlice = 0xFF0000;

// A file that cannot be read stops playback before its error is shown, so the box is shown
// once and the failed entry stays the one the next Play tries.
template <class Load> void LoadOrStop(TTimer* timer, Load load)
{
    try {
        load();
    } catch (...) {
        timer->SetEnabled(false);
        throw;
    }
}

}  // namespace

TForm1::TForm1(TComponent* Owner)
    : TForm(Owner, Form1Description, Form1Handlers),
      GroupBox1(Component<TGroupBox>("GroupBox1")),
      GroupBox2(Component<TGroupBox>("GroupBox2")),
      Image2(Component<TImage>("Image2")),
      GroupBox6(Component<TGroupBox>("GroupBox6")),
      DriveComboBox1(Component<TDriveComboBox>("DriveComboBox1")),
      DirectoryListBox1(Component<TDirectoryListBox>("DirectoryListBox1")),
      FileListBox1(Component<TFileListBox>("FileListBox1")),
      MainMenu1(Component<TMainMenu>("MainMenu1")),
      Timer1(Component<TTimer>("Timer1")),
      N1(Component<TMenuItem>("N1")),
      Image1(Component<TImage>("Image1")),
      AVI1(Component<TMenuItem>("AVI1")),
      OpenDlg(Component<TOpenDialog>("OpenDlg")),
      Button2(Component<TButton>("Button2")),
      Button1(Component<TButton>("Button1")),
      Image3(Component<TImage>("Image3")),
      Chart1(Component<TChart>("Chart1")),
      Series1(Component<TPieSeries>("Series1")),
      Label1(Component<TLabel>("Label1")),
      Label2(Component<TLabel>("Label2")),
      Label3(Component<TLabel>("Label3")),
      TrackBar1(Component<TTrackBar>("TrackBar1")),
      Image4(Component<TImage>("Image4")),
      Image5(Component<TImage>("Image5")),
      Image6(Component<TImage>("Image6")),
      Image7(Component<TImage>("Image7")),
      Label4(Component<TLabel>("Label4")),
      Label5(Component<TLabel>("Label5")),
      Label6(Component<TLabel>("Label6"))
{
    // The body goes through the global Form1, not this, so Form1 must be set by the time it runs.
    Form1->GroupBox1->SetDoubleBuffered(true);
    Form1->GroupBox2->SetDoubleBuffered(true);
    // 333 ms, the same as TrackBar1Change gives for the track bar's starting position of 3.
    Form1->Timer1->SetInterval(1000 / 3);
    WorkBitmap = new TBitmap();  // shared by every handler for the life of the process
}

void LayoutFrameViews()
{
    // The images start at 8, 16 inside their boxes, so the extra 15 and 25 leave 7 pixels on the
    // right and 9 below: a 320 x 240 frame gets boxes of 335 x 265.
    Form1->GroupBox1->SetWidth(FrameWidth + 15);
    Form1->GroupBox1->SetHeight(FrameHeight + 25);
    Form1->GroupBox2->SetWidth(FrameWidth + 15);
    Form1->GroupBox2->SetHeight(FrameHeight + 25);
    // Needs the new width set above: with GroupBox1 at 224 and 335 wide, GroupBox2 goes to 579.
    Form1->GroupBox2->SetLeft(Form1->GroupBox1->Left() + Form1->GroupBox1->Width() + 20);
}

// --- playback

void TForm1::Button2Click(TObject*)
{
    // If the list is empty this stays -1, so a timer still running stops at its next tick.
    PlayIndex = -1;
    if (FileListBox1->Count() == 0) {
        ShowMessage("請先選擇影像~!");
        return;
    }
    // With no entry selected the index is negative, and the first tick stops the timer and asks
    // for a choice.
    PlayIndex = FileListBox1->ItemIndex();
    Timer1->SetEnabled(true);
}

void TForm1::Button1Click(TObject*) { Timer1->SetEnabled(false); }

// The form limits the position to 1 to 30, which keeps the divisor from zero and the interval
// between 1000 and 33 ms.
void TForm1::TrackBar1Change(TObject*) { Timer1->SetInterval(1000 / TrackBar1->Position()); }

void TForm1::Timer1Timer(TObject*)
{
    Refresh();
    if (PlayIndex < 0) {
        Timer1->SetEnabled(false);
        ShowMessage("請先選擇影像");
        return;
    }
    if (PlayIndex >= FileListBox1->Count()) {
        Timer1->SetEnabled(false);
        return;
    }
    GroupBox1->SetCaption("連續影像");
    FileListBox1->Select(PlayIndex);
    WorkBitmap->Dormant();
    WorkBitmap->FreeImage();
    WorkBitmap->ReleaseHandle();
    // The file is read twice: here for the frame's size, and below into the picture on view.
    LoadOrStop(Timer1, [&] { WorkBitmap->LoadFromFile(FileListBox1->Item(PlayIndex)); });
    Image1->Refresh();
    LoadOrStop(Timer1, [&] { Image1->Picture()->LoadFromFile(FileListBox1->Item(PlayIndex)); });
    WorkBitmap->SetPixelFormat(TPixelFormat::pf24bit);
    FrameHeight = WorkBitmap->Height();
    FrameWidth = WorkBitmap->Width();
    Image1->SetWidth(WorkBitmap->Width());
    Image1->SetHeight(WorkBitmap->Height());
    Image2->SetWidth(WorkBitmap->Width());
    Image2->SetHeight(WorkBitmap->Height());
    LayoutFrameViews();
    // Image3 and Image4 follow the boxes only after the layout, because GroupBox2 moves with the
    // frame's width.
    Image3->SetLeft(GroupBox1->Left());
    Image4->SetLeft(GroupBox2->Left());
    Image3->SetTop(GroupBox1->Top());
    Image4->SetTop(GroupBox2->Top());
    // Reached only when both loads succeeded; an exception leaves the index on the failed entry.
    ++PlayIndex;
}

// --- the pixel colour inspector

void TForm1::Image1MouseMove(TObject*, TShiftState, int X, int Y)
{
    TBitmap* bitmap = Image1->Picture()->Bitmap();
    if (bitmap->Empty()) return;
    Series1->Clear();
    Series1->SetMarksVisible(true);
    PixelColour = bitmap->Canvas()->Pixels(X, Y);
    // Red is the lowest byte of a TColor: 0xC08040 gives red 64, green 128 and blue 192.
    ColourBytes[2] = static_cast<unsigned char>(PixelColour & 0xFF);
    ColourBytes[1] = static_cast<unsigned char>((PixelColour >> 8) & 0xFF);
    ColourBytes[0] = static_cast<unsigned char>((PixelColour >> 16) & 0xFF);
    Series1->Add(ColourBytes[2], std::to_string(ColourBytes[2]), kRedSlice);
    Series1->Add(ColourBytes[1], std::to_string(ColourBytes[1]), kGreenSlice);
    Series1->Add(ColourBytes[0], std::to_string(ColourBytes[0]), kBlueSlice);
}

// --- the conversion

namespace {

// Keeps the folder and file choice, and a second conversion, out of the user's reach for as
// long as it lives, however the conversion ends.
class BrowsingLocked {
public:
    explicit BrowsingLocked(TForm1& form) : form_(form) { Set(false); }
    ~BrowsingLocked() { Set(true); }

private:
    void Set(bool enabled)
    {
        form_.DriveComboBox1->SetEnabled(enabled);
        form_.DirectoryListBox1->SetEnabled(enabled);
        form_.FileListBox1->SetEnabled(enabled);
        form_.AVI1->SetEnabled(enabled);
    }
    TForm1& form_;
};

}  // namespace

void TForm1::AVI1Click(TObject*)
{
    // The export lets pending messages through after each frame, so without this lock a click on
    // the menu could start a second one inside the first.
    const BrowsingLocked locked(*this);
    ExportAviToBmp(VideoReader, OpenDlg, Image1, WorkBitmap);
}

#pragma once
// The main window: its controls, its event handlers and the state the handlers share.
#include "Chart.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FileCtrl.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"
#include "StdCtrls.h"

class TForm1 : public TForm {
public:
    TGroupBox* GroupBox1;
    TGroupBox* GroupBox2;
    TImage* Image2;
    TGroupBox* GroupBox6;
    TDriveComboBox* DriveComboBox1;
    TDirectoryListBox* DirectoryListBox1;
    TFileListBox* FileListBox1;
    TMainMenu* MainMenu1;
    TTimer* Timer1;
    TMenuItem* N1;
    TImage* Image1;
    TMenuItem* AVI1;
    TOpenDialog* OpenDlg;
    TButton* Button2;
    TButton* Button1;
    TImage* Image3;
    TChart* Chart1;
    TPieSeries* Series1;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TTrackBar* TrackBar1;
    TImage* Image4;
    TImage* Image5;
    TImage* Image6;
    TImage* Image7;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;

    explicit TForm1(TComponent* Owner);

    void Timer1Timer(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void TrackBar1Change(TObject* Sender);
    void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void AVI1Click(TObject* Sender);
};

// The form's description and its handler table, beside this unit.
extern const TFormDescription Form1Description;
extern const THandlerTable Form1Handlers;

extern TForm1* Form1;
extern TBitmap* WorkBitmap;
extern int PlayIndex;
extern int FrameWidth;
extern int FrameHeight;
extern TColor PixelColour;
extern unsigned char* ColourBytes;  // [0] blue, [1] green, [2] red

// Sizes both image group boxes around the frame of FrameWidth x FrameHeight and puts the
// backward one 20 pixels right of the forward one.
void LayoutFrameViews();

// --- the window's conversion of a video into numbered BMP files, shown frame by frame

class TMyAVI;

// Sets the control's height, then its width, to the nearest multiples of 16 (8 goes up).
void FitToBlock16(int width, int height, TControl* control);
// Asks for a video (an AVI file, or one of any other container FFmpeg reads), writes its frames
// as BMP files while showing each in view, then points the folder list at them, says where they
// are and, in a box of its own, which frames could not be read. A file that does not open as a
// video leaves no folder made for it behind.
void ExportAviToBmp(TMyAVI* reader, TOpenDialog* dialog, TImage* view, TBitmap* bitmap);

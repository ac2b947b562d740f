// The main window as data: every component in the order of TForm1's fields, with its place,
// size, settings and the handlers its events call.
#include "Unit1.h"

namespace {

// A TColor holds red in its lowest byte, then green, then blue, the order in which Image1MouseMove
// takes a pixel apart. So 0x00F0CAA6 is red 166 (A6), green 202 (CA) and blue 240 (F0), a light
// blue. The same colour written red first, as on web pages, is A6CAF0; a value copied from there
// must have its first and last bytes exchanged, or red and blue trade places. The table uses it
// once, as the form's own colour.
constexpr TColor clSkyBlue = 0x00F0CAA6;
// Shared by five controls of the player's panel: the drive box, the folder list, the file list and
// the two buttons. The track bar and the two frame images name other cursors in place. It must
// stay above Form1Description: objects at namespace scope that are built at start-up are built in
// the order of their definitions within one source file, so a table placed higher would copy a
// string not yet constructed. Between source files that order is not fixed, so no other file's
// start-up code should read the table.
const std::string kHandPoint = "crHandPoint";

}  // namespace

// The table keeps one component to a line, its place and size together, as a form reads.
// clang-format off
const TFormDescription Form1Description{
    .name = "Form1",
    .caption = "Form1",
    .left = 333, .top = 151, .width = 914, .height = 703,
    .color = clSkyBlue,
    .fontName = "MS Sans Serif",
    .fontHeight = 11,
    .menu = "MainMenu1",
    .components = {
        {"GroupBox1", TComponentKind::GroupBox, "", 224, 32, 121, 129, {{"Caption", "前向影像"}, {"TabOrder", 0}}},
        {"GroupBox2", TComponentKind::GroupBox, "", 384, 32, 121, 129, {{"Caption", "後向影像"}, {"TabOrder", 1}}},
        {"Image2", TComponentKind::Image, "GroupBox2", 8, 16, 105, 105, {{"Cursor", "crCross"}}},
        {"GroupBox6", TComponentKind::GroupBox, "", 8, 16, 161, 321,
         {{"Caption", "播放連續BMP影像"}, {"Ctl3D", false}, {"TabOrder", 2}}},
        {"DriveComboBox1", TComponentKind::DriveComboBox, "GroupBox6", 8, 88, 145, 19,
         {{"DirList", "DirectoryListBox1"}, {"Cursor", kHandPoint}, {"TabOrder", 0}}},
        {"DirectoryListBox1", TComponentKind::DirectoryListBox, "GroupBox6", 8, 112, 145, 97,
         {{"FileList", "FileListBox1"}, {"ItemHeight", 16}, {"Cursor", kHandPoint}, {"TabOrder", 1}}},
        {"FileListBox1", TComponentKind::FileListBox, "GroupBox6", 8, 216, 145, 97,
         {{"Mask", "*.BMP"}, {"ItemHeight", 13}, {"Cursor", kHandPoint}, {"TabOrder", 2}}},
        {"MainMenu1", TComponentKind::MainMenu},
        {"Timer1", TComponentKind::Timer, "", 0, 0, 0, 0, {{"Enabled", false}}, {{"OnTimer", "Timer1Timer"}}},
        {"N1", TComponentKind::MenuItem, "MainMenu1", 0, 0, 0, 0, {{"Caption", "附屬功能"}}},
        {"Image1", TComponentKind::Image, "GroupBox1", 8, 16, 105, 105, {{"Cursor", "crCross"}},
         {{"OnMouseMove", "Image1MouseMove"}}},
        {"AVI1", TComponentKind::MenuItem, "N1", 0, 0, 0, 0, {{"Caption", "*.avi  轉 *.bmp"}}, {{"OnClick", "AVI1Click"}}},
        {"OpenDlg", TComponentKind::OpenDialog},
        {"Button2", TComponentKind::Button, "GroupBox6", 8, 56, 65, 25,
         {{"Caption", "播放"}, {"Cursor", kHandPoint}, {"TabOrder", 3}}, {{"OnClick", "Button2Click"}}},
        {"Button1", TComponentKind::Button, "GroupBox6", 88, 56, 65, 25,
         {{"Caption", "暫停"}, {"Cursor", kHandPoint}, {"TabOrder", 4}}, {{"OnClick", "Button1Click"}}},
        {"Image3", TComponentKind::Image, "", 232, 40, 105, 105},
        {"Chart1", TComponentKind::Chart, "", 8, 352, 161, 145, {{"BorderWidth", 10}, {"TabOrder", 3}}},
        {"Series1", TComponentKind::PieSeries, "Chart1", 0, 0, 0, 0, {{"Marks.Visible", false}}},
        {"Label1", TComponentKind::Label, "GroupBox6", 11, 32, 63, 13, {{"Caption", "1..................."}}},
        {"Label2", TComponentKind::Label, "GroupBox6", 72, 32, 66, 13, {{"Caption", "15.................."}}},
        {"Label3", TComponentKind::Label, "GroupBox6", 136, 32, 18, 13, {{"Caption", "30.."}}},
        {"TrackBar1", TComponentKind::TrackBar, "GroupBox6", 7, 16, 145, 17,
         {{"Min", 1}, {"Max", 30}, {"Position", 3}, {"Frequency", 1}, {"ThumbLength", 10}, {"Cursor", "crHSplit"}, {"TabOrder", 5}},
         {{"OnChange", "TrackBar1Change"}}},
        {"Image4", TComponentKind::Image, "", 392, 48, 105, 105},
        {"Image5", TComponentKind::Image, "", 232, 248, 105, 105},
        {"Image6", TComponentKind::Image, "", 352, 248, 105, 105},
        {"Image7", TComponentKind::Image, "", 472, 248, 105, 105},
        {"Label4", TComponentKind::Label, "", 232, 232, 3, 13},
        {"Label5", TComponentKind::Label, "", 352, 232, 3, 13},
        {"Label6", TComponentKind::Label, "", 472, 232, 3, 13},
    },
    // The frame views and the empty places over them; the player's panel and the pie stay in sight.
    .scrolling = {"GroupBox1", "GroupBox2", "Image3", "Image4", "Image5", "Image6", "Image7", "Label4", "Label5", "Label6"},
};

// clang-format on

const THandlerTable Form1Handlers{
    {"Timer1Timer", &TForm1::Timer1Timer},
    {"Button2Click", &TForm1::Button2Click},
    {"Button1Click", &TForm1::Button1Click},
    {"TrackBar1Change", &TForm1::TrackBar1Change},
    {"Image1MouseMove", &TForm1::Image1MouseMove},
    {"AVI1Click", &TForm1::AVI1Click},
};

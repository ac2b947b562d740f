// Turning a video into numbered BMP files, shown frame by frame as it goes.
#include <chrono>
#include <thread>

#include "FileNames.h"
#include "FrameNames.h"
#include "Playvideo.h"
#include "Unit1.h"

namespace {

const char* const kAviFilter = "AVI 影片檔 (*.avi)|*.AVI";

// Frames are paced at the video's rate; a rate below one frame a second waits one second.
void PauseOneFrame(int framesPerSecond)
{
    const int milliseconds = framesPerSecond < 1 ? 1000 : 1000 / framesPerSecond;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Decodes frame index into the bitmap, shows it in the view at its own size and snaps the
// view to 16 pixels. No messages are processed here, so what is saved next is this frame.
void ShowFrame(TMyAVI* reader, TImage* view, TBitmap* bitmap, int index)
{
    reader->GetFrame(bitmap, index);
    FrameHeight = bitmap->Height();
    FrameWidth = bitmap->Width();
    view->SetWidth(bitmap->Width());
    view->SetHeight(bitmap->Height());
    LayoutFrameViews();
    view->Picture()->Assign(*bitmap);
    view->Refresh();
    view->Picture()->Bitmap()->SetPixelFormat(TPixelFormat::pf24bit);
    FitToBlock16(FrameWidth, FrameHeight, view);
}

}  // namespace

void FitToBlock16(int width, int height, TControl* control)
{
    const auto snap = [](int v) {
        const int r = v % 16;
        return r < 8 ? v - r : v - r + 16;
    };
    control->SetHeight(snap(height));
    control->SetWidth(snap(width));
}

void ExportAviToBmp(TMyAVI* reader, TOpenDialog* dialog, TImage* view, TBitmap* bitmap)
{
    dialog->SetFilter(kAviFilter);
    if (!dialog->Execute()) return;
    const std::string path = dialog->FileName();
    const std::string folder = OutputFolderFor(path);
    const OutputFolder made = MakeOutputFolder(folder, false);
    if (!made.error.empty()) {
        ShowMessage("無法新增資料夾");
        return;
    }
    if (!reader->OpenAVIFile(path)) {
        if (made.made) RemoveMadeFolder(folder);
        ShowMessage("無法開啟影片檔");
        return;
    }
    Form1->Refresh();

    for (int i = 0; i < reader->FrameCount; ++i) {
        Application->ProcessMessages();
        if (Application->Terminated()) return;  // the window was closed: the files so far stay
        ShowFrame(reader, view, bitmap, i);
        if (i >= kMaxFrameFiles) {
            ShowMessage("Too many frame~!,program will be close.");
            break;
        }
        // Before any frame could be decoded there is no picture to write.
        if (!view->Picture()->Bitmap()->Empty()) view->Picture()->SaveToFile(folder + FrameFileName(i));
        PauseOneFrame(reader->FramesPerSecond);
    }

    Form1->DirectoryListBox1->SetDirectory(folder);
    Form1->FileListBox1->Update();  // the folder may have been on show already: list the new files
    ShowMessage("已將影像儲存於 " + ShownPath(folder));
}

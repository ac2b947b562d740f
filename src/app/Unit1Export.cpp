// Turning a video into numbered BMP files, shown frame by frame as it goes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "FaultNotice.h"
#include "FileNames.h"
#include "FrameNames.h"
#include "LossNotices.h"
#include "Mediavideo.h"
#include "Playvideo.h"
#include "Unit1.h"

namespace {

// AVI files come first, as the dialog opens; a phone's video is chosen among every file.
const char* const kVideoFilter = "AVI 影片檔 (*.avi)|*.AVI|所有檔案 (*)|*";

using Pause = std::chrono::nanoseconds;

// Frames are paced at the video's rate; a rate below one frame a second waits one second.
Pause PauseAt(int framesPerSecond)
{
    return std::chrono::milliseconds(framesPerSecond < 1 ? 1000 : 1000 / framesPerSecond);
}
Pause PauseAt(double averageRate)
{
    return averageRate < 1 ? Pause(std::chrono::seconds(1)) : Pause(std::llround(1e9 / averageRate));
}

// One export's frames, whichever reader gives them: each shown, saved and paced in turn.
class FrameExport {
public:
    FrameExport(TImage* view, TBitmap* bitmap, std::string folder)
        : view_(view), bitmap_(bitmap), folder_(std::move(folder))
    { }

    // The frame step of frame index, once the bitmap holds it (read) or, when it could not be
    // read, still holds the frame before. The pending messages are let through at its end, so
    // that none comes between a frame's decoding and its file. False when the export goes no
    // further: past the most files, or the window was closed.
    bool Step(int index, bool read, Pause pause)
    {
        ShowFrame();
        if (index >= kMaxFrameFiles) {
            ShowMessage("Too many frame~!,program will be close.");
            return false;
        }
        anyRead_ = anyRead_ || read;
        if (!read) unreadable_.Add(index + 1, anyRead_);
        // Before any frame could be decoded there is no picture to write.
        if (anyRead_) view_->Picture()->SaveToFile(folder_ + FrameFileName(index));
        std::this_thread::sleep_for(pause);
        Application->ProcessMessages();
        return !Application->Terminated();
    }

    const UnreadableFrames& Unreadable() const { return unreadable_; }

private:
    // The view shows the bitmap at its own size, snapped to 16 pixels.
    void ShowFrame()
    {
        FrameHeight = bitmap_->Height();
        FrameWidth = bitmap_->Width();
        view_->SetWidth(bitmap_->Width());
        view_->SetHeight(bitmap_->Height());
        LayoutFrameViews();
        view_->Picture()->Assign(*bitmap_);
        view_->Refresh();
        view_->Picture()->Bitmap()->SetPixelFormat(TPixelFormat::pf24bit);
        FitToBlock16(FrameWidth, FrameHeight, view_);
    }

    TImage* view_;
    TBitmap* bitmap_;
    std::string folder_;
    bool anyRead_ = false;
    UnreadableFrames unreadable_;
};

// The count and the rate are read again for every frame.
void ExportFrames(TMyAVI* reader, TBitmap* bitmap, FrameExport& frames)
{
    for (int i = 0; i < reader->FrameCount; ++i) {
        reader->GetFrame(bitmap, i);
        if (!frames.Step(i, !reader->LastFrameMissing, PauseAt(reader->FramesPerSecond))) return;
    }
}

// Up to the first frame past the most files, which is shown but not saved.
void ExportFrames(TMediaVideo& video, TBitmap* bitmap, FrameExport& frames)
{
    const Pause pause = PauseAt(video.AverageRate());
    video.ReadFrames(std::min(video.FrameCount(), kMaxFrameFiles + 1), bitmap,
                     [&](int index, bool read) { return frames.Step(index, read, pause); });
}

// What could not be read, a line each, as avi2bmp says it: pictures lost in decoding over
// frames that repeat the one before, and where a file of another container was cut off.
std::string LossNotices(const FrameExport& frames, const TMediaVideo* video)
{
    std::string notices;
    if (video && video->PicturesLost() > 0)
        notices = LostPicturesNotice(video->PicturesLost());
    else if (frames.Unreadable().Count() > 0)
        notices = UnreadableNotice(frames.Unreadable());
    if (video && video->FramesListed() > 0)
        notices += (notices.empty() ? "" : "\n") + CutOffNotice(video->FramesListed(), video->FramesInFile());
    return notices;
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
    dialog->SetFilter(kVideoFilter);
    if (!dialog->Execute()) return;
    const std::string path = dialog->FileName();
    const std::string folder = OutputFolderFor(path);
    const Expected<OutputFolder> made = MakeOutputFolder(folder, false);
    if (!made) {
        ShowMessage(FaultNotice(made.error()));
        return;
    }
    // AVI files the window's own way; any other video as avi2bmp reads it.
    std::unique_ptr<TMediaVideo> other;
    if (!reader->OpenAVIFile(path)) {
        Expected<std::unique_ptr<TMediaVideo>> opened = TMediaVideo::Open(path);
        if (!opened) {
            if (made->made) RemoveMadeFolder(folder);
            // The second reader found the file's container by its content, as avi2bmp does:
            // its fault is the one avi2bmp would say.
            ShowMessage(FaultNotice(opened.error()));
            return;
        }
        other = std::move(*opened);
    }
    Form1->Refresh();

    FrameExport frames(view, bitmap, folder);
    Application->ProcessMessages();
    if (Application->Terminated()) return;
    if (other)
        ExportFrames(*other, bitmap, frames);
    else
        ExportFrames(reader, bitmap, frames);
    if (Application->Terminated()) return;  // the window was closed: the files so far stay

    Form1->DirectoryListBox1->SetDirectory(folder);
    Form1->FileListBox1->Update();  // the folder may have been on show already: list the new files
    ShowMessage("已將影像儲存於 " + ShownPath(folder));
    if (const std::string notices = LossNotices(frames, other.get()); !notices.empty()) ShowMessage(notices);
}

#pragma once
// Unit Playvideo: reading AVI videos frame by frame for the conversion to BMP files.
#include <memory>
#include <string>

#include "Graphics.h"
#include "VfwHandles.h"

// Why the last OpenAVIFile failed, for callers that report it in words of their own.
enum class TOpenFault { None, CannotRead, NotAvi, NoVideoStream, UnreadableVideoStream, UnusableHeader };

// Reads an AVI file's first video stream: its frame size, frame count and whole-number frame
// rate, and one decoded frame at a time as a 24-bit bitmap. One staging bitmap serves every
// frame, so no two GetFrame calls may run at once.
class TMyAVI {
public:
    TMyAVI();
    ~TMyAVI();
    TMyAVI(const TMyAVI&) = delete;
    TMyAVI& operator=(const TMyAVI&) = delete;

    // Makes fileName the current video, letting go of the one before. True when a usable video
    // stream is open; otherwise the reader holds no file, FrameCount is 0 and GetFrame does
    // nothing.
    bool OpenAVIFile(const std::string& fileName);

    // target receives its own copy of frame index (counted from 0). An index outside the video
    // stream, or a frame that cannot be read or decoded, leaves target as it was; with no
    // decoder for the stream a box says so, once per call.
    void GetFrame(TBitmap* target, int index);

    GUID HandlerClsid;
    avifile::AviFilePtr AviFile;
    avifile::AviStreamPtr VideoStream;
    std::unique_ptr<AVIFILEINFOA> FileInfo;
    std::unique_ptr<AVISTREAMINFOA> StreamInfo;
    std::unique_ptr<BITMAPINFOHEADER> FrameFormat;
    std::unique_ptr<TBitmap> FrameBitmap;
    int FramesPerSecond = 0;
    int VideoWidth = 0;
    int VideoHeight = 0;
    int FrameCount = 0;
    TOpenFault OpenFault = TOpenFault::None;  // None while a video is open

private:
    bool OpenStream(const std::string& fileName);
    bool Fail(TOpenFault fault);
    void Close();
};

// The program's one reader; it lives as long as the process.
extern TMyAVI* VideoReader;

// --- the conversion of a video into numbered BMP files

// At most this many frame files are written: 0001.bmp to 0999.bmp.
constexpr int kMaxFrameFiles = 999;

// The file name without folder and without its last extension.
std::string VideoBaseName(const std::string& path);
// The folder a video's frames go to: the home folder, the base name, a closing "/"; empty
// when the base name names no folder of its own ("", "." or "..").
std::string OutputFolderFor(const std::string& path);
// The frame file of frame index (from 0): 0001.bmp, 0002.bmp, ..., with at least digits digits.
std::string FrameFileName(int index, int digits = 4);
// The digits that the names of that many frame files need, so that all names of one video are as
// wide and sort in order: 4 up to 9999 files (the window's names), then as many as the count has.
int FrameNameDigits(int files);

class TControl;
class TImage;
class TOpenDialog;

// Sets the control's height, then its width, to the nearest multiples of 16 (8 goes up).
void FitToBlock16(int width, int height, TControl* control);
// Asks for a video, writes its frames as BMP files while showing each in view, then points
// the folder list at them and says where they are. A file that does not open as a video leaves
// no folder made for it behind.
void ExportAviToBmp(TMyAVI* reader, TOpenDialog* dialog, TImage* view, TBitmap* bitmap);

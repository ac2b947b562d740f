// Unit Playvideo: the AVI reader TMyAVI and the program's one reader, VideoReader.
#include "Playvideo.h"

#include "Dialogs.h"
#include "FrameBitmap.h"

TMyAVI::TMyAVI() : HandlerClsid(CLSID_AVIFile)
{
    FileInfo = std::make_unique<AVIFILEINFOA>();  // value-initialised: zero-filled
    StreamInfo = std::make_unique<AVISTREAMINFOA>();
    FrameBitmap = std::make_unique<TBitmap>();
    FrameBitmap->SetPixelFormat(TPixelFormat::pf24bit);
    // Describes uncompressed 24-bit pixels until a successful open replaces it with the video's
    // own format.
    FrameFormat = std::make_unique<BITMAPINFOHEADER>();
    FrameFormat->biSize = sizeof(BITMAPINFOHEADER);
    FrameFormat->biPlanes = 1;
    FrameFormat->biBitCount = 24;
    FrameFormat->biCompression = BI_RGB;
    AVIFileInit();
}

// The library is let go of last, after everything that came from it.
TMyAVI::~TMyAVI()
{
    video_.reset();
    FileInfo.reset();
    StreamInfo.reset();
    FrameFormat.reset();
    FrameBitmap.reset();
    AVIFileExit();
}

bool TMyAVI::OpenAVIFile(const std::string& fileName)
{
    // Closing first means the failure return below already leaves the reader empty, with null
    // handles and a FrameCount of 0.
    Close();
    auto opened = OpenAviVideo(fileName, HandlerClsid);
    if (!opened) {
        OpenFault = std::move(opened).error();
        return false;
    }
    OpenFault = {};
    video_ = std::move(*opened);
    // These two are borrowed: video_ keeps the ownership, so they hold only until Close resets it.
    AviFile = video_->file.get();
    VideoStream = video_->stream.get();
    *FileInfo = video_->fileInfo;
    *StreamInfo = video_->streamInfo;
    *FrameFormat = video_->format;
    VideoWidth = video_->width;
    VideoHeight = video_->height;
    FrameCount = video_->frameCount;
    FramesPerSecond = video_->framesPerSecond;
    // The buffer and the bitmap must take the same size, since CopyFrameInto moves the whole
    // buffer in one memcpy.
    frame_ = FrameBuffer(VideoWidth, VideoHeight);
    FrameBitmap->SetWidth(VideoWidth);
    FrameBitmap->SetHeight(VideoHeight);
    return true;
}

// Holding no file: the zero-filled stream record gives a length of 0, so GetFrame does nothing.
void TMyAVI::Close()
{
    AviFile = nullptr;
    VideoStream = nullptr;
    video_.reset();
    frame_ = FrameBuffer();
    *FileInfo = {};
    *StreamInfo = {};
    FramesPerSecond = VideoWidth = VideoHeight = FrameCount = 0;
}

void TMyAVI::GetFrame(TBitmap* target, int index)
{
    // Set before any check, so that each early return reports a missing frame; only a finished
    // copy clears it.
    LastFrameMissing = true;
    // The cast makes a negative index huge: -1 becomes 4294967295, so the one comparison rejects
    // both ends.
    if (!target || StreamInfo->dwLength == 0 || static_cast<std::uint32_t>(index) >= StreamInfo->dwLength) return;
    // Decoding goes into frame_, and target is assigned only after it succeeds, which is how a
    // failed read leaves target as it was.
    if (const Expected<void> read = ReadAviFrame(*video_, index, frame_); !read) {
        if (read.error().kind == VideoFault::Kind::NoDecoder)
            PlainMessageBox("ERROR: AVIStreamGetFrameOpen( ) can't find a decompressor.", "Can't find decoder!");
        return;
    }
    CopyFrameInto(frame_, *FrameBitmap);
    target->Assign(*FrameBitmap);
    LastFrameMissing = false;
}

TMyAVI* VideoReader = new TMyAVI();

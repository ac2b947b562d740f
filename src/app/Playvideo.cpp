// Unit Playvideo: the AVI reader TMyAVI and the program's one reader, VideoReader.
#include "Playvideo.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "Dialogs.h"

namespace {

// Frame sizes beyond 16384 x 16384 are already refused when the file opens.
bool UsableVideo(const AVIFILEINFOA& file, const AVISTREAMINFOA& stream)
{
    return file.dwWidth > 0 && file.dwHeight > 0 && stream.dwRate > 0 && stream.dwScale > 0;
}

int ClampToInt(std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, INT_MAX)); }

}  // namespace

TMyAVI::TMyAVI() : HandlerClsid(CLSID_AVIFile)
{
    FileInfo = std::make_unique<AVIFILEINFOA>();  // value-initialised: zero-filled
    StreamInfo = std::make_unique<AVISTREAMINFOA>();
    FrameBitmap = std::make_unique<TBitmap>();
    FrameBitmap->SetPixelFormat(TPixelFormat::pf24bit);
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
    VideoStream.reset();
    AviFile.reset();
    FileInfo.reset();
    StreamInfo.reset();
    FrameFormat.reset();
    FrameBitmap.reset();
    AVIFileExit();
}

bool TMyAVI::OpenAVIFile(const std::string& fileName)
{
    Close();
    OpenFault = TOpenFault::None;
    if (OpenStream(fileName)) return true;
    Close();
    return false;
}

bool TMyAVI::Fail(TOpenFault fault)
{
    OpenFault = fault;
    return false;
}

bool TMyAVI::OpenStream(const std::string& fileName)
{
    PAVIFILE file = nullptr;
    if (const HRESULT result = AVIFileOpenA(&file, fileName.c_str(), OF_SHARE_DENY_NONE, &HandlerClsid);
        result != AVIERR_OK)
        return Fail(result == AVIERR_FILEOPEN ? TOpenFault::CannotRead : TOpenFault::NotAvi);
    AviFile.reset(file);
    PAVISTREAM stream = nullptr;
    if (const HRESULT result = AVIFileGetStream(AviFile.get(), &stream, streamtypeVIDEO, 0); result != AVIERR_OK)
        return Fail(result == AVIERR_NODATA ? TOpenFault::NoVideoStream : TOpenFault::UnreadableVideoStream);
    VideoStream.reset(stream);
    if (AVIFileInfoA(AviFile.get(), FileInfo.get(), sizeof(AVIFILEINFOA)) != AVIERR_OK ||
        AVIStreamInfoA(VideoStream.get(), StreamInfo.get(), sizeof(AVISTREAMINFOA)) != AVIERR_OK ||
        !UsableVideo(*FileInfo, *StreamInfo))
        return Fail(TOpenFault::UnusableHeader);

    VideoWidth = ClampToInt(FileInfo->dwWidth);
    VideoHeight = ClampToInt(FileInfo->dwHeight);
    // The length the file reports, not the video stream's own.
    FrameCount = ClampToInt(FileInfo->dwLength);
    FramesPerSecond = ClampToInt(StreamInfo->dwRate / StreamInfo->dwScale);

    FrameFormat->biWidth = VideoWidth;
    FrameFormat->biHeight = VideoHeight;
    FrameFormat->biSizeImage = static_cast<std::uint32_t>(TBitmap::RowStride(VideoWidth)) * FileInfo->dwHeight;
    FrameBitmap->SetWidth(VideoWidth);
    FrameBitmap->SetHeight(VideoHeight);
    return true;
}

// Holding no file: the zero-filled stream record gives a length of 0, so GetFrame does nothing.
void TMyAVI::Close()
{
    VideoStream.reset();
    AviFile.reset();
    *FileInfo = {};
    *StreamInfo = {};
    FramesPerSecond = VideoWidth = VideoHeight = FrameCount = 0;
}

void TMyAVI::GetFrame(TBitmap* target, int index)
{
    if (!target || StreamInfo->dwLength == 0 || static_cast<std::uint32_t>(index) >= StreamInfo->dwLength) return;
    // A reader lives for this one call; the stream keeps the decoder's state between calls.
    const avifile::GetFramePtr reader(AVIStreamGetFrameOpen(VideoStream.get(), FrameFormat.get()));
    if (!reader) {
        PlainMessageBox("ERROR: AVIStreamGetFrameOpen( ) can't find a decompressor.", "Can't find decoder!");
        return;
    }
    const auto* dib = static_cast<const std::uint8_t*>(AVIStreamGetFrame(reader.get(), index));
    if (!dib) return;
    // The frame and the bitmap share one layout, bottom row first, so one block moves it all.
    std::memcpy(FrameBitmap->ScanLine(VideoHeight - 1), dib + sizeof(BITMAPINFOHEADER), FrameFormat->biSizeImage);
    target->Assign(*FrameBitmap);
}

TMyAVI* VideoReader = new TMyAVI();

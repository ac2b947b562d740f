#include "AviVideo.h"

#include "FoundAviVideo.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Frame sizes beyond 16384 x 16384 are already refused when the file opens.
bool UsableVideo(const AVIFILEINFOA& file, const AVISTREAMINFOA& stream)
{
    return file.dwWidth > 0 && file.dwHeight > 0 && stream.dwRate > 0 && stream.dwScale > 0;
}

int ClampToInt(std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, INT_MAX)); }

AviOpening Fail(TOpenFault fault) { return {nullptr, fault, static_cast<int>(AVIGetLastError()), 0, 0, 0, 0}; }

// The header's size, and the one the frames decode to, for the fault that names them both.
AviOpening SizeDiffers(PAVIFILE file)
{
    AviOpening opening = Fail(TOpenFault::FrameSizeDiffers);
    AVIFILEINFOA info{};
    if (AVIFileInfoA(file, &info, sizeof info) == AVIERR_OK) {
        opening.headerWidth = ClampToInt(info.dwWidth);
        opening.headerHeight = ClampToInt(info.dwHeight);
    }
    AVIFileGetDecodedFrameSize(file, &opening.frameWidth, &opening.frameHeight);
    return opening;
}

// The file's first video stream and its records, once the file opened.
AviOpening StreamOpened(std::unique_ptr<AviVideo> video, PAVIFILE file, FrameSizeCheck check)
{
    video->file.reset(file);
    if (check == FrameSizeCheck::CheckedAlready) AVIFileSkipFrameSizeCheck(file);
    PAVISTREAM stream = nullptr;
    if (const HRESULT result = AVIFileGetStream(file, &stream, streamtypeVIDEO, 0); result != AVIERR_OK)
        return result == AVIERR_FRAMESIZE
                   ? SizeDiffers(file)
                   : Fail(result == AVIERR_NODATA ? TOpenFault::NoVideoStream : TOpenFault::UnreadableVideoStream);
    video->stream.reset(stream);
    if (AVIFileInfoA(file, &video->fileInfo, sizeof(AVIFILEINFOA)) != AVIERR_OK ||
        AVIStreamInfoA(stream, &video->streamInfo, sizeof(AVISTREAMINFOA)) != AVIERR_OK ||
        !UsableVideo(video->fileInfo, video->streamInfo))
        return Fail(TOpenFault::UnusableHeader);

    video->width = ClampToInt(video->fileInfo.dwWidth);
    video->height = ClampToInt(video->fileInfo.dwHeight);
    video->frameCount = ClampToInt(video->fileInfo.dwLength);
    video->framesPerSecond = ClampToInt(video->streamInfo.dwRate / video->streamInfo.dwScale);
    video->format = Dib24Format(video->width, video->height);
    AVIStreamGuessedRate(stream, &video->guessedRate, &video->guessedScale);
    return {std::move(video), TOpenFault::None, 0, 0, 0, 0, 0};
}

AviOpening Opened(HRESULT result, std::unique_ptr<AviVideo> video, PAVIFILE file, FrameSizeCheck check)
{
    if (result != AVIERR_OK) return Fail(result == AVIERR_FILEOPEN ? TOpenFault::CannotRead : TOpenFault::NotAvi);
    return StreamOpened(std::move(video), file, check);
}

}  // namespace

AviOpening OpenAviVideo(const std::string& path, const GUID& handler, FrameSizeCheck check)
{
    auto video = std::make_unique<AviVideo>();  // the layer made ready first
    PAVIFILE file = nullptr;
    const HRESULT result = AVIFileOpenA(&file, path.c_str(), OF_SHARE_DENY_NONE, &handler);
    return Opened(result, std::move(video), file, check);
}

AviOpening OpenAviVideo(avifile::VideoFilePtr found)
{
    auto video = std::make_unique<AviVideo>();  // the layer made ready first
    PAVIFILE file = nullptr;
    const HRESULT result = AVIFileOpenFound(&file, std::move(found));
    return Opened(result, std::move(video), file, FrameSizeCheck::Check);
}

FrameRead ReadAviFrame(const AviVideo& video, int index, FrameBuffer& frame)
{
    const avifile::GetFramePtr reader(AVIStreamGetFrameOpen(video.stream.get(), &video.format));
    if (!reader) return FrameRead::NoDecoder;
    return AVIStreamGetFrameInto(reader.get(), index, frame.Pixels()) ? FrameRead::Read : FrameRead::Unreadable;
}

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

using Opening = Expected<std::unique_ptr<AviVideo>>;

// With the cause FFmpeg gave beneath the layer's refusal. The stream found missing, its header
// found unusable and its sizes found unlike are the layer's own findings, and carry none.
VideoFault Fail(VideoFault::Kind kind) { return FaultOf(kind, static_cast<int>(AVIGetLastError())); }

// The header's size, and the one the frames decode to, for the fault that names them both.
VideoFault SizeDiffers(PAVIFILE file)
{
    VideoFault fault = FaultOf(VideoFault::Kind::HeaderSizeUnlikeFrames);
    AVIFILEINFOA info{};
    if (AVIFileInfoA(file, &info, sizeof info) == AVIERR_OK) {
        fault.width = ClampToInt(info.dwWidth);
        fault.height = ClampToInt(info.dwHeight);
    }
    AVIFileGetDecodedFrameSize(file, &fault.frameWidth, &fault.frameHeight);
    return fault;
}

VideoFault StreamFault(HRESULT result, PAVIFILE file)
{
    if (result == AVIERR_FRAMESIZE) return SizeDiffers(file);
    if (result == AVIERR_NODATA) return FaultOf(VideoFault::Kind::NoVideoStream);
    return Fail(VideoFault::Kind::UnreadableVideoStream);
}

// The file's first video stream and its records, once the file opened.
Opening StreamOpened(std::unique_ptr<AviVideo> video, PAVIFILE file, FrameSizeCheck check)
{
    video->file.reset(file);
    if (check == FrameSizeCheck::CheckedAlready) AVIFileSkipFrameSizeCheck(file);
    PAVISTREAM stream = nullptr;
    if (const HRESULT result = AVIFileGetStream(file, &stream, streamtypeVIDEO, 0); result != AVIERR_OK)
        return StreamFault(result, file);
    video->stream.reset(stream);
    if (AVIFileInfoA(file, &video->fileInfo, sizeof(AVIFILEINFOA)) != AVIERR_OK ||
        AVIStreamInfoA(stream, &video->streamInfo, sizeof(AVISTREAMINFOA)) != AVIERR_OK ||
        !UsableVideo(video->fileInfo, video->streamInfo))
        return FaultOf(VideoFault::Kind::UnusableHeader);

    video->width = ClampToInt(video->fileInfo.dwWidth);
    video->height = ClampToInt(video->fileInfo.dwHeight);
    video->frameCount = ClampToInt(video->fileInfo.dwLength);
    video->framesPerSecond = ClampToInt(video->streamInfo.dwRate / video->streamInfo.dwScale);
    video->format = Dib24Format(video->width, video->height);
    AVIStreamGuessedRate(stream, &video->guessedRate, &video->guessedScale);
    return video;
}

Opening Opened(HRESULT result, std::unique_ptr<AviVideo> video, PAVIFILE file, FrameSizeCheck check)
{
    if (result != AVIERR_OK)
        return Fail(result == AVIERR_FILEOPEN ? VideoFault::Kind::CannotOpen : VideoFault::Kind::NotAvi);
    return StreamOpened(std::move(video), file, check);
}

}  // namespace

Expected<std::unique_ptr<AviVideo>> OpenAviVideo(const std::string& path, const GUID& handler, FrameSizeCheck check)
{
    auto video = std::make_unique<AviVideo>();  // the layer made ready first
    PAVIFILE file = nullptr;
    const HRESULT result = AVIFileOpenA(&file, path.c_str(), OF_SHARE_DENY_NONE, &handler);
    return Opened(result, std::move(video), file, check);
}

Expected<std::unique_ptr<AviVideo>> OpenAviVideo(avifile::VideoFilePtr found)
{
    auto video = std::make_unique<AviVideo>();  // the layer made ready first
    PAVIFILE file = nullptr;
    const HRESULT result = AVIFileOpenFound(&file, std::move(found));
    return Opened(result, std::move(video), file, FrameSizeCheck::Check);
}

Expected<void> ReadAviFrame(const AviVideo& video, int index, FrameBuffer& frame)
{
    const avifile::GetFramePtr reader(AVIStreamGetFrameOpen(video.stream.get(), &video.format));
    if (!reader) return Fail(VideoFault::Kind::NoDecoder);
    if (!AVIStreamGetFrameInto(reader.get(), index, frame.Pixels())) return Fail(VideoFault::Kind::FrameUnreadable);
    return {};
}

/*
 * Opens a file, takes its first video stream, and opens a frame reader on it for a 24-bit format.
 * A failed open or a missing stream ends the constructor early and leaves the reader null, which
 * HasReader tells. The stream and the wanted format must be set before NewReader, which uses both.
 */
#include "OpenedVideo.h"

namespace avitest {

OpenedVideo::OpenedVideo(const std::string& path, int width, int height) {
    if (AVIFileOpenA(Owned(file_), path.c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile) != AVIERR_OK) return;
    if (AVIFileGetStream(file_.get(), Owned(stream_), streamtypeVIDEO, 0) != AVIERR_OK) return;
    AVIFileInfoA(file_.get(), &fileInfo, sizeof fileInfo);
    AVIStreamInfoA(stream_.get(), &streamInfo, sizeof streamInfo);
    wanted.biSize = sizeof wanted;
    // Zero takes the file's own size, each side by itself: width 80 with height 0 keeps the file's
    // height.
    wanted.biWidth = width ? width : static_cast<int>(fileInfo.dwWidth);
    wanted.biHeight = height ? height : static_cast<int>(fileInfo.dwHeight);
    wanted.biPlanes = 1;
    wanted.biBitCount = 24;
    wanted.biCompression = BI_RGB;
    reader_ = NewReader();
}

const BITMAPINFOHEADER* OpenedVideo::Frame(long position) const {
    return static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(reader_.get(), position));
}

avifile::GetFramePtr OpenedVideo::NewReader() const {
    return avifile::GetFramePtr(AVIStreamGetFrameOpen(stream_.get(), &wanted));
}

Bytes OpenedVideo::FrameThroughNewReader(long position) const {
    const avifile::GetFramePtr reader = NewReader();
    const auto* dib = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(reader.get(), position));
    Bytes pixels;
    if (dib) pixels.assign(Pixels(dib), Pixels(dib) + dib->biSizeImage);
    return pixels;
}

const std::uint8_t* OpenedVideo::Pixels(const BITMAPINFOHEADER* dib) {
    // The pixels follow the header directly, as a 24-bit frame here has no colour table between
    // them.
    return reinterpret_cast<const std::uint8_t*>(dib) + sizeof(BITMAPINFOHEADER);
}

}  // namespace avitest

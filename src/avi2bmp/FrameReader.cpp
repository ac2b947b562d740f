#include "FrameReader.h"

namespace {

// The bitmap's rows lie bottom-up like the frame's, so its bottom row starts the whole block.
std::uint8_t* PixelBlock(TBitmap& frame) { return frame.ScanLine(frame.Height() - 1); }

}  // namespace

std::unique_ptr<FrameReader> FrameReader::Open(const std::string& video, const BITMAPINFOHEADER& format,
                                               int threads)
{
    std::unique_ptr<FrameReader> reader(new FrameReader);
    PAVIFILE file = nullptr;
    if (AVIFileOpenA(&file, video.c_str(), OF_SHARE_DENY_NONE, &CLSID_AVIFile) != AVIERR_OK) return nullptr;
    reader->file_.reset(file);
    PAVISTREAM stream = nullptr;
    if (AVIFileGetStream(file, &stream, streamtypeVIDEO, 0) != AVIERR_OK) return nullptr;
    reader->stream_.reset(stream);
    AVIStreamSetDecoderThreads(stream, threads);
    reader->frames_.reset(AVIStreamGetFrameOpen(stream, &format));
    if (!reader->frames_) return nullptr;
    return reader;
}

std::unique_ptr<FrameReader> FrameReader::Over(std::unique_ptr<avifile::MediaVideo> video)
{
    std::unique_ptr<FrameReader> reader(new FrameReader);
    reader->media_ = std::move(video);
    return reader;
}

bool FrameReader::ReadInto(int position, TBitmap& frame)
{
    if (media_) return ConvertInto(Decode(position), frame);
    return AVIStreamGetFrameInto(frames_.get(), position, PixelBlock(frame));
}

DecodedFrame FrameReader::Decode(int position)
{
    if (media_) return DecodedFrame(media_->Decode(position));
    return DecodedFrame(AVIStreamGetDecodedFrame(frames_.get(), position));
}

std::string FrameReader::LastError() const { return media_ ? media_->LastError() : ""; }

bool FrameReader::ConvertInto(const DecodedFrame& decoded, TBitmap& frame)
{
    return AVIDecodedFrameConvertInto(decoded.get(), PixelBlock(frame));
}

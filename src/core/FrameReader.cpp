#include "FrameReader.h"

std::unique_ptr<FrameReader> FrameReader::Open(const std::string& path, int threads)
{
    std::unique_ptr<FrameReader> reader(new FrameReader);
    reader->avi_ = OpenAviVideo(path).video;
    if (!reader->avi_) return nullptr;
    if (!AVIStreamSetDecoderThreads(reader->avi_->stream.get(), threads)) return nullptr;
    reader->frames_.reset(AVIStreamGetFrameOpen(reader->avi_->stream.get(), &reader->avi_->format));
    if (!reader->frames_) return nullptr;
    return reader;
}

std::unique_ptr<FrameReader> FrameReader::Over(std::unique_ptr<avifile::MediaVideo> video)
{
    std::unique_ptr<FrameReader> reader(new FrameReader);
    reader->media_ = std::move(video);
    return reader;
}

bool FrameReader::ReadInto(int position, FrameBuffer& frame)
{
    if (media_) return ConvertInto(Decode(position), frame);
    return AVIStreamGetFrameInto(frames_.get(), position, frame.Pixels());
}

avifile::DecodedFramePtr FrameReader::Decode(int position)
{
    if (media_) return avifile::DecodedFramePtr(media_->Decode(position));
    return avifile::DecodedFramePtr(AVIStreamGetDecodedFrame(frames_.get(), position));
}

bool FrameReader::Ended() const { return media_ && media_->Ended(); }

int FrameReader::PicturesLost() const { return media_ ? media_->PicturesLost() : 0; }

std::string FrameReader::LossCause() const { return media_ ? media_->LossCause() : ""; }

std::string FrameReader::LastError() const { return media_ ? media_->LastError() : ""; }

bool FrameReader::ConvertInto(const avifile::DecodedFramePtr& decoded, FrameBuffer& frame)
{
    return AVIDecodedFrameConvertInto(decoded.get(), frame.Pixels());
}

#include "FrameReader.h"

std::unique_ptr<FrameReader> FrameReader::Open(const std::string& path, int threads, VideoFault& fault)
{
    auto opened = OpenAviVideo(path, CLSID_AVIFile, FrameSizeCheck::CheckedAlready);
    if (!opened) {
        fault = std::move(opened).error();
        return nullptr;
    }
    return On(std::move(*opened), threads, fault);
}

std::unique_ptr<FrameReader> FrameReader::On(std::shared_ptr<AviVideo> video, int threads, VideoFault& fault)
{
    std::unique_ptr<FrameReader> reader(new FrameReader);
    reader->avi_ = std::move(video);
    if (!AVIStreamSetDecoderThreads(reader->avi_->stream.get(), threads)) {
        fault = FaultOf(VideoFault::Kind::CannotOpenDecoder);
        return nullptr;
    }
    reader->frames_.reset(AVIStreamGetFrameOpen(reader->avi_->stream.get(), &reader->avi_->format));
    if (!reader->frames_) {
        fault = FaultOf(VideoFault::Kind::NoDecoder, static_cast<int>(AVIGetLastError()));
        return nullptr;
    }
    return reader;
}

std::unique_ptr<FrameReader> FrameReader::Over(std::unique_ptr<avifile::MediaVideo> video)
{
    std::unique_ptr<FrameReader> reader(new FrameReader);
    reader->media_ = std::move(video);
    return reader;
}

void FrameReader::Expect(const avifile::WantedFrames& frames)
{
    if (media_)
        media_->Want(frames);
    else
        AVIStreamGetFrameWant(frames_.get(), frames);
}

// The video-file layer's cause is its thread's, so it is taken on the thread that read.
bool FrameReader::Failed()
{
    lastFault_ =
        media_ ? media_->LastFault() : FaultOf(VideoFault::Kind::FrameUnreadable, static_cast<int>(AVIGetLastError()));
    return false;
}

bool FrameReader::ReadInto(int position, FrameBuffer& frame)
{
    if (media_) return ConvertInto(Decode(position), frame);
    return AVIStreamGetFrameInto(frames_.get(), position, frame.Pixels()) || Failed();
}

avifile::DecodedFramePtr FrameReader::Decode(int position)
{
    avifile::DecodedFramePtr decoded(media_ ? media_->Decode(position)
                                            : AVIStreamGetDecodedFrame(frames_.get(), position));
    if (!decoded) Failed();
    return decoded;
}

bool FrameReader::Ended() const { return media_ && media_->Ended(); }

int FrameReader::PicturesLost() const { return media_ ? media_->PicturesLost() : 0; }

int FrameReader::LossCause() const { return media_ ? media_->LossCause() : 0; }

bool FrameReader::ConvertInto(const avifile::DecodedFramePtr& decoded, FrameBuffer& frame)
{
    return AVIDecodedFrameConvertInto(decoded.get(), frame.Pixels());
}

void FrameReader::ConvertLater(avifile::DecodedFramePtr decoded, FrameBuffer& frame)
{
    // A function is copied, the frame is not: shared by its copies.
    const std::shared_ptr<DecodedFrameObject> held(std::move(decoded));
    frame.ConvertLater([held](std::uint8_t* pixels) -> Expected<void> {
        if (AVIDecodedFrameConvertInto(held.get(), pixels)) return {};
        return FaultOf(VideoFault::Kind::CannotConvertFrame, static_cast<int>(AVIGetLastError()));
    });
}

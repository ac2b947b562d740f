#include "Vfw.h"

#include "AviPackets.h"
#include "ContainerFile.h"
#include "AviContainer.h"
#include "ForeseenFrames.h"
#include "DibConverter.h"
#include "FrameSideLimit.h"
#include "HeldFrame.h"
#include "RiffHeader.h"
#include "VideoFile.h"
#include "FrameDecoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace avifile;

namespace {

// AVIFileInit calls not yet paired with AVIFileExit; the converter's videos open side by side.
std::atomic<int> initialised{0};

// Why this thread's last call that reads, decodes or converts failed. Each such call clears it
// on entry, so a success leaves 0, as does a refusal of our own.
thread_local long lastError = 0;

// A call's failing result, with FFmpeg's or the system's reason kept for AVIGetLastError.
template <typename Result> Result FailedFor(int cause, Result result)
{
    lastError = cause;
    return result;
}

bool FrameSideAccepted(std::uint32_t side) { return side <= static_cast<std::uint32_t>(kMaxFrameSide); }

// What the stream and each of its readers share: its packets, the decoder with its state
// between frames, and the frame memory, so that a reader made for one frame costs nothing.
struct StreamFrames {
    std::unique_ptr<AviPackets> packets;
    std::int64_t length = 0;
    std::unique_ptr<FrameDecoder> decoder;  // made by the first reader
    int decoderThreads = 0;
    DibConverter converter;
};

template <std::size_t N> void CopyName(char (&target)[N], const std::string& source)
{
    const std::size_t length = std::min(source.size(), N - 1);
    std::memcpy(target, source.data(), length);
    target[length] = '\0';
}

// A file past 1 GB counts in its main header only the frames of its first RIFF part; its
// extended header gives them all.
AVIFILEINFOA FileRecord(const RiffHeader& header)
{
    const MainHeader& main = header.main;
    AVIFILEINFOA info{};
    info.dwMaxBytesPerSec = main.maxBytesPerSec;
    info.dwFlags = main.flags;
    info.dwStreams = main.streams;
    info.dwSuggestedBufferSize = main.suggestedBufferSize;
    info.dwWidth = main.width;
    info.dwHeight = main.height;
    info.dwScale = main.microSecPerFrame;
    info.dwRate = 1000000;
    info.dwLength = header.extendedTotalFrames.value_or(main.totalFrames);
    return info;
}

AVISTREAMINFOA StreamRecord(const StreamHeader& stream)
{
    AVISTREAMINFOA info{};
    info.fccType = stream.type;
    info.fccHandler = stream.handler;
    info.dwFlags = stream.flags;
    info.wPriority = stream.priority;
    info.wLanguage = stream.language;
    info.dwScale = stream.scale;
    info.dwRate = stream.rate;
    info.dwStart = stream.start;
    info.dwLength = stream.length;
    info.dwInitialFrames = stream.initialFrames;
    info.dwSuggestedBufferSize = stream.suggestedBufferSize;
    info.dwQuality = stream.quality;
    info.dwSampleSize = stream.sampleSize;
    info.rcFrame = {stream.frame[0], stream.frame[1], stream.frame[2], stream.frame[3]};
    CopyName(info.szName, stream.name);
    return info;
}

// FFmpeg numbers a file's streams in the order of their 'strl' lists, leaving out padding streams.
int DemuxerStreamIndex(const std::vector<StreamHeader>& streams, std::size_t headerIndex)
{
    return static_cast<int>(
        std::count_if(streams.begin(), streams.begin() + static_cast<std::ptrdiff_t>(headerIndex),
                      [](const StreamHeader& s) { return s.type != mmioFOURCC('p', 'a', 'd', 's'); }));
}

const AVInputFormat* AviFormat() { return av_find_input_format("avi"); }

// The video stream's packets through FFmpeg, which must see the same stream as the header.
// Its frames must also have the main header's size (already within the limits): readers ask
// for frames at that size, and a damaged header claiming far more than the stream holds
// (16384 x 16384 over a 16 x 12 stream) would have every frame scaled up to it at great cost.
// The fault's FFmpeg code: its reason, where FFmpeg gave one.
Expected<std::shared_ptr<StreamFrames>> OpenStreamFrames(std::unique_ptr<ContainerFile> file, const RiffHeader& header,
                                                         std::size_t headerIndex)
{
    const std::vector<StreamHeader>& streams = header.streams;
    auto demuxer = AviContainer::Over(std::move(file), DemuxerStreamIndex(streams, headerIndex));
    if (!demuxer) return std::move(demuxer).error();
    const AVCodecParameters& parameters = (*demuxer)->Parameters();
    if (parameters.codec_type != AVMEDIA_TYPE_VIDEO || parameters.width <= 0 || parameters.height <= 0 ||
        static_cast<std::uint32_t>(parameters.width) != header.main.width ||
        static_cast<std::uint32_t>(parameters.height) != header.main.height)
        return FaultOf(VideoFault::Kind::UnreadableVideoStream);
    auto source = std::make_shared<StreamFrames>();
    source->packets = std::make_unique<AviPackets>(std::move(*demuxer), streams[headerIndex].start);
    source->length = streams[headerIndex].length;
    return source;
}

// FFmpeg's or the system's code beneath a fault, as AVIGetLastError gives it.
long CodeOf(const VideoFault& fault) { return fault.systemError != 0 ? AVERROR(fault.systemError) : fault.ffmpeg; }

// A coded picture's blocks of 16 pixels may stand in the header where its frames show fewer
// (1088 rows of a 1080-row camera stream).
bool HeaderSizeFits(std::uint32_t header, int decoded)
{
    return decoded > 0 && header >= static_cast<std::uint32_t>(decoded) &&
           header <= (static_cast<std::uint32_t>(decoded) + 15) / 16 * 16;
}

// The frames' own size against the header's, where the first frame decodes at all (one too
// large for the header's limit does not, and every frame of it is refused as it comes).
std::optional<std::pair<int, int>> SizeUnlikeTheHeader(StreamFrames& frames, const MainHeader& main)
{
    const auto size = FrameDecoder::FirstFrameSize(
        *frames.packets, FrameDecoder::MaxPixelsFor(static_cast<int>(main.width), static_cast<int>(main.height)));
    if (!size || (HeaderSizeFits(main.width, size->first) && HeaderSizeFits(main.height, size->second)))
        return std::nullopt;
    return size;
}

bool WantedFormatSupported(const BITMAPINFOHEADER& wanted)
{
    return wanted.biSize >= sizeof(BITMAPINFOHEADER) && wanted.biPlanes == 1 && wanted.biBitCount == 24 &&
           wanted.biCompression == BI_RGB && wanted.biWidth > 0 && wanted.biHeight > 0 &&
           FrameSideAccepted(static_cast<std::uint32_t>(wanted.biWidth)) &&
           FrameSideAccepted(static_cast<std::uint32_t>(wanted.biHeight));
}

template <typename Record> HRESULT CopyRecord(const Record& record, void* target, long size)
{
    if (!target || size < 0) return AVIERR_BADPARAM;
    std::memcpy(target, &record, std::min(sizeof(Record), static_cast<std::size_t>(size)));
    return AVIERR_OK;
}

}  // namespace

struct AviFileObject {
    std::string path;
    RiffHeader header;
    std::optional<std::pair<int, int>> decodedSize;  // once it differed from the header's
    bool checkFrameSize = true;
    // The file as opened, until its first video stream takes it; a stream after it opens the
    // file again.
    std::unique_ptr<ContainerFile> opened;
};

struct AviStreamObject {
    AVISTREAMINFOA info;
    std::shared_ptr<StreamFrames> video;  // null for streams other than video
};

struct GetFrameObject {
    std::shared_ptr<StreamFrames> video;
    BITMAPINFOHEADER wanted;
    std::shared_ptr<HeldFrameConversion> heldConversion;  // made with the first frame held
};

long AVIGetLastError() { return lastError; }

std::string AVIErrorText(long code)
{
    if (code == 0) return {};
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(static_cast<int>(code), text, sizeof text);
    return text;
}

void AVIFileInit()
{
    // Damaged files make FFmpeg's decoders complain at length; our callers learn of failures
    // from our results.
    if (initialised++ == 0) av_log_set_level(AV_LOG_QUIET);
}

void AVIFileExit()
{
    for (int count = initialised.load(); count > 0 && !initialised.compare_exchange_weak(count, count - 1);) { }
}

namespace {

// The header read from the file's first bytes, the file kept open for its first video stream.
HRESULT OpenFound(PAVIFILE* file, std::unique_ptr<ContainerFile> found)
{
    const auto bytes = found->Start(kRiffHeaderReadLimit);
    if (!bytes) return FailedFor(CodeOf(bytes.error()), AVIERR_FILEOPEN);
    auto header = ParseRiffHeader(*bytes);
    if (!header) return AVIERR_BADFORMAT;
    if (!FrameSideAccepted(header->main.width) || !FrameSideAccepted(header->main.height)) return AVIERR_BADFORMAT;
    std::string path = found->Path();
    *file = std::make_unique<AviFileObject>(
                AviFileObject{std::move(path), std::move(*header), std::nullopt, true, std::move(found)})
                .release();
    return AVIERR_OK;
}

}  // namespace

HRESULT AVIFileOpenA(PAVIFILE* file, const char* name, unsigned /*mode: we only read*/, const GUID* handler)
{
    lastError = 0;
    if (!file || !name) return AVIERR_BADPARAM;
    *file = nullptr;
    if (initialised == 0) return AVIERR_NOTINIT;
    if (handler && !(*handler == CLSID_AVIFile)) return AVIERR_UNSUPPORTED;
    auto found = ContainerFile::Find(name, AviFormat());
    if (!found) return FailedFor(CodeOf(found.error()), AVIERR_FILEOPEN);
    return OpenFound(file, std::move(*found));
}

HRESULT AVIFileOpenFound(PAVIFILE* file, avifile::VideoFilePtr found)
{
    lastError = 0;
    if (!file || !found) return AVIERR_BADPARAM;
    *file = nullptr;
    if (initialised == 0) return AVIERR_NOTINIT;
    found->IgnoreStop();
    // FFmpeg reads the streams first, as the ffmpeg command does: its reasons for refusing the
    // file come before the header's, and its guess of the frame rate is the command's.
    if (auto opened = found->Open({.stream = ContainerFile::kLater, .learnStreams = true, .mayStayUnknown = true});
        !opened)
        return FailedFor(CodeOf(opened.error()), AVIERR_FILEOPEN);
    return OpenFound(file, std::unique_ptr<ContainerFile>(found.release()));
}

HRESULT AVIFileGetStream(PAVIFILE file, PAVISTREAM* stream, FOURCC type, long occurrence)
{
    lastError = 0;
    if (!stream) return AVIERR_BADPARAM;
    *stream = nullptr;
    if (!file) return AVIERR_BADHANDLE;
    if (occurrence < 0) return AVIERR_BADPARAM;
    const auto& streams = file->header.streams;
    long seen = 0;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (type != 0 && streams[i].type != type) continue;
        if (seen++ < occurrence) continue;
        auto object = std::make_unique<AviStreamObject>(AviStreamObject{StreamRecord(streams[i]), nullptr});
        if (streams[i].type == streamtypeVIDEO) {
            std::unique_ptr<ContainerFile> opened = std::move(file->opened);
            if (!opened) {
                auto found = ContainerFile::Find(file->path, AviFormat());
                if (!found) return FailedFor(CodeOf(found.error()), AVIERR_BADFORMAT);
                opened = std::move(*found);
            }
            auto video = OpenStreamFrames(std::move(opened), file->header, i);
            if (!video) return FailedFor(CodeOf(video.error()), AVIERR_BADFORMAT);
            object->video = std::move(*video);
            if (file->checkFrameSize && (file->decodedSize = SizeUnlikeTheHeader(*object->video, file->header.main)))
                return AVIERR_FRAMESIZE;
        }
        *stream = object.release();
        return AVIERR_OK;
    }
    return AVIERR_NODATA;
}

void AVIFileSkipFrameSizeCheck(PAVIFILE file)
{
    if (file) file->checkFrameSize = false;
}

bool AVIFileGetDecodedFrameSize(PAVIFILE file, int* width, int* height)
{
    if (!file || !file->decodedSize || !width || !height) return false;
    *width = file->decodedSize->first;
    *height = file->decodedSize->second;
    return true;
}

HRESULT AVIFileInfoA(PAVIFILE file, AVIFILEINFOA* info, long size)
{
    if (!file) return AVIERR_BADHANDLE;
    return CopyRecord(FileRecord(file->header), info, size);
}

HRESULT AVIStreamInfoA(PAVISTREAM stream, AVISTREAMINFOA* info, long size)
{
    if (!stream) return AVIERR_BADHANDLE;
    return CopyRecord(stream->info, info, size);
}

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, const BITMAPINFOHEADER* wanted)
{
    lastError = 0;
    if (!stream || !stream->video || !wanted || !WantedFormatSupported(*wanted)) return nullptr;
    StreamFrames& video = *stream->video;
    if (!video.decoder) {
        const AVCodecParameters& parameters = video.packets->Parameters();
        auto decoder = FrameDecoder::Open(*video.packets, video.decoderThreads,
                                          FrameDecoder::MaxPixelsFor(parameters.width, parameters.height));
        if (!decoder) return FailedFor<PGETFRAME>(decoder.error().ffmpeg, nullptr);
        video.decoder = std::move(*decoder);
    }
    return std::make_unique<GetFrameObject>(GetFrameObject{stream->video, *wanted, nullptr}).release();
}

namespace {

// Clears the thread's last error first, as the calls that decode do.
const AVFrame* DecodedFrame(PGETFRAME reader, long position)
{
    lastError = 0;
    if (!reader || position < 0 || position >= reader->video->length) return nullptr;
    FrameDecoder& decoder = *reader->video->decoder;
    const AVFrame* frame = decoder.FrameAt(position);
    return frame ? frame : FailedFor<const AVFrame*>(decoder.Fault(), nullptr);
}

bool ConvertInto(DibConverter& converter, const AVFrame& frame, const BITMAPINFOHEADER& wanted, void* pixels)
{
    return converter.ConvertInto(frame, wanted.biWidth, wanted.biHeight, static_cast<std::uint8_t*>(pixels)) ||
           FailedFor(converter.Fault(), false);
}

}  // namespace

const void* AVIStreamGetFrame(PGETFRAME reader, long position)
{
    const AVFrame* frame = DecodedFrame(reader, position);
    if (!frame) return nullptr;
    DibConverter& converter = reader->video->converter;
    const void* dib = converter.Convert(*frame, reader->wanted.biWidth, reader->wanted.biHeight);
    return dib ? dib : FailedFor<const void*>(converter.Fault(), nullptr);
}

bool AVIStreamSetDecoderThreads(PAVISTREAM stream, int threads)
{
    if (!stream || !stream->video || stream->video->decoder || threads < 0) return false;
    stream->video->decoderThreads = threads;
    return true;
}

void AVIStreamGetFrameWant(PGETFRAME reader, const avifile::WantedFrames& frames)
{
    if (reader) reader->video->decoder->Want(frames);
}

bool AVIStreamGetFrameInto(PGETFRAME reader, long position, void* pixels)
{
    const AVFrame* frame = DecodedFrame(reader, position);
    if (!frame || !pixels) return false;
    return ConvertInto(reader->video->converter, *frame, reader->wanted, pixels);
}

PDECODEDFRAME AVIStreamGetDecodedFrame(PGETFRAME reader, long position)
{
    const AVFrame* decoded = DecodedFrame(reader, position);
    if (!decoded) return nullptr;
    if (!reader->heldConversion)
        reader->heldConversion = std::make_shared<HeldFrameConversion>(reader->wanted, nullptr);
    const DECODEDFRAMEINFO info = DecodedFrameInfoOf(*decoded, reader->video->decoder->ShownAt().value_or(position));
    auto held = std::make_unique<DecodedFrameObject>(
        DecodedFrameObject{FramePtr(av_frame_alloc()), reader->heldConversion, info});
    if (!held->frame) return FailedFor<PDECODEDFRAME>(AVERROR(ENOMEM), nullptr);
    if (const int result = av_frame_ref(held->frame.get(), decoded); result < 0)
        return FailedFor<PDECODEDFRAME>(result, nullptr);
    return held.release();
}

bool AVIDecodedFrameConvertInto(PDECODEDFRAME frame, void* pixels)
{
    lastError = 0;
    if (!frame || !pixels) return false;
    HeldFrameConversion& conversion = *frame->conversion;
    const auto tools = conversion.Take();
    if (!tools) return FailedFor(AVERROR(ENOMEM), false);
    DibConverter& converter = (*tools)->converter;
    const Turning* turning = (*tools)->turning.get();
    if (!turning || turning->rotation.None()) return ConvertInto(converter, *frame->frame, conversion.Wanted(), pixels);
    VideoFault fault;
    return turning->rotation.ConvertTurned(*frame->frame, *turning->turned, converter, conversion.Wanted().biWidth,
                                           conversion.Wanted().biHeight, static_cast<std::uint8_t*>(pixels), fault) ||
           FailedFor(fault.ffmpeg, false);
}

bool AVIDecodedFrameInfo(PDECODEDFRAME frame, DECODEDFRAMEINFO* info)
{
    if (!frame || !info) return false;
    *info = frame->info;
    return true;
}

void AVIDecodedFrameRelease(PDECODEDFRAME frame)
{
    const std::unique_ptr<DecodedFrameObject> owned(frame);  // taken back from the caller and freed here
}

bool AVIStreamGuessedRate(PAVISTREAM stream, int* rate, int* scale)
{
    if (!stream || !stream->video || !rate || !scale) return false;
    const AVRational guessed = stream->video->packets->Demuxer().RateGuessed();
    *rate = guessed.num;
    *scale = guessed.den;
    return true;
}

bool AVIStreamEveryFrameKey(PAVISTREAM stream)
{
    return stream && stream->video && stream->video->packets->Demuxer().EveryPictureKey() &&
           !stream->video->packets->PaletteMayChange();
}

long AVIStreamKeyFrameAtOrBefore(PAVISTREAM stream, long position)
{
    if (!stream || !stream->video) return 0;
    const AviPackets& packets = *stream->video->packets;
    if (packets.PaletteMayChange()) return 0;
    const auto key = packets.Demuxer().KeyFrameAtOrBefore(packets.FirstTimestamp() + position);
    return key ? static_cast<long>(std::max<std::int64_t>(*key - packets.FirstTimestamp(), 0)) : 0;
}

bool AVIStreamChunkInfo(PAVISTREAM stream, long position, AVICHUNKINFO* info)
{
    if (!stream || !stream->video || !info || position < 0) return false;
    const AviPackets& packets = *stream->video->packets;
    const AviContainer& chunks = packets.Demuxer();
    const KeyFrames keyFrames = KeyFramesOf(packets.Parameters().codec_id);
    if (packets.PaletteMayChange() || !chunks.Indexed() || keyFrames == KeyFrames::Unforeseen) return false;
    const std::int64_t timestamp = packets.FirstTimestamp() + position;
    const auto picture = chunks.PictureChunkFor(timestamp);
    info->picturePosition = picture ? static_cast<long>(*picture - packets.FirstTimestamp()) : -1;
    info->keyFrame =
        picture == timestamp && (keyFrames == KeyFrames::Every || chunks.KeyFrameAtOrBefore(timestamp) == timestamp);
    return true;
}

HRESULT AVIStreamGetFrameClose(PGETFRAME reader)
{
    if (!reader) return AVIERR_BADHANDLE;
    const std::unique_ptr<GetFrameObject> owned(reader);  // taken back from the caller and freed here
    return AVIERR_OK;
}

unsigned long AVIStreamRelease(PAVISTREAM stream)
{
    const std::unique_ptr<AviStreamObject> owned(stream);  // taken back from the caller and freed here
    return 0;
}

unsigned long AVIFileRelease(PAVIFILE file)
{
    const std::unique_ptr<AviFileObject> owned(file);  // taken back from the caller and freed here
    return 0;
}

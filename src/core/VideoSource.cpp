#include "VideoSource.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "AviFrameStep.h"
#include "AviVideo.h"
#include "FoundAviVideo.h"
#include "CpuSplit.h"
#include "DecodingRuns.h"
#include "FrameDecoding.h"
#include "FramePool.h"
#include "FrameReader.h"
#include "MediaFile.h"

namespace {

// At each jump the decoder's threads fill with pictures to decode and then drain, those past the
// frame wanted decoded for nothing: no more threads than the frames a jump decodes. Frames a
// reader of every CPU's threads reaches by decoding on, it reads ahead to anyway.
int DecoderThreadsFor(int cpus, const ChosenFrames& frames, int files,
                      const std::function<int(int)>& keyFrameAtOrBefore)
{
    const int most = DecoderThreads(cpus);
    return std::min(most, FramesPerRun(frames, files, most, keyFrameAtOrBefore));
}

// What the frames the readers hold ahead of the taker may take together, counted as decoded
// 4:2:0 pictures, a byte and a half a pixel (4:4:4 ones take twice that). Each megabyte a process
// touches first costs: on the virtual machine of the benchmarks 620 MB took 4 s of processor
// time, the same memory written again 0.04 s; so readers hold no more than a run of 1080p
// frames each, and 1080p on 8 CPUs peaks at some 450 MB.
constexpr std::size_t kHeldBytes = std::size_t{256} << 20;

// Enough for the longest run where the memory allows, and never fewer than one frame handed
// over and one waiting.
std::size_t HeldPerReader(std::size_t longestRun, int readers, int width, int height)
{
    const std::size_t frameBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2;
    const std::size_t fits = kHeldBytes / std::max<std::size_t>(frameBytes * static_cast<std::size_t>(readers), 1);
    return std::max<std::size_t>(2, std::min(longestRun, fits));
}

std::size_t LongestRun(const std::vector<FileRun>& runs)
{
    std::size_t longest = 1;
    for (const FileRun& run : runs) longest = std::max(longest, static_cast<std::size_t>(run.end - run.first));
    return longest;
}

avifile::WantedFrames Wanted(const ChosenFrames& frames, int files)
{
    return {frames.first, frames.PositionOf(files - 1), frames.every};
}

// The codec's four-character name from the stream header, when it is one.
std::string CodecName(const AVISTREAMINFOA& stream)
{
    std::string name;
    for (int shift = 0; shift < 32; shift += 8) name += static_cast<char>(stream.fccHandler >> shift & 0xFF);
    const bool printable =
        std::all_of(name.begin(), name.end(), [](char c) { return std::isprint(static_cast<unsigned char>(c)); });
    return printable ? name : "";
}

}  // namespace

std::unique_ptr<VideoSource> VideoSource::Open(const std::string& path, int cpus, ChoiceToCome choice,
                                               VideoFault& fault, const StopAsked& stopAsked)
{
    auto found = avifile::FindVideoFile(path, stopAsked);
    if (!found) {
        fault = std::move(found).error();
        return nullptr;
    }
    std::unique_ptr<VideoSource> source(new VideoSource);
    source->path_ = path;
    source->cpus_ = cpus;
    FrameTimeline& timeline = source->timeline_;
    if (avifile::ReadAsAvi(**found)) {
        auto opened = OpenAviVideo(std::move(*found));
        if (!opened) {
            fault = std::move(opened).error();
            return nullptr;
        }
        const AviVideo& avi = **opened;
        source->width_ = avi.width;
        source->height_ = avi.height;
        source->aviStep_ = std::make_unique<AviFrameStep>(
            AviFrameStepOf(avi.streamInfo.dwRate, avi.streamInfo.dwScale, avi.guessedRate, avi.guessedScale));
        timeline.count = FramesOfChunks(avi.frameCount, *source->aviStep_);
        timeline.rate = source->aviStep_->rate;
        timeline.scale = source->aviStep_->scale;
        source->avi_ = std::move(*opened);
        return source;
    }
    const bool decodesOn = choice.fromTheFirst && choice.every <= DecoderThreads(cpus);
    const int threads = decodesOn ? DecoderThreads(cpus) : 1;
    auto opened = avifile::MediaVideo::Open(std::move(*found), threads);
    if (!opened) {
        fault = std::move(opened).error();
        return nullptr;
    }
    std::unique_ptr<avifile::MediaVideo> media = std::move(*opened);
    source->width_ = media->Width();
    source->height_ = media->Height();
    // The most frames the packets can show: the decoder may give fewer, never more, than the
    // count (the names' width), whatever the timestamps foresee. Where they are in order and the
    // first frame agrees, they are the frames' times.
    timeline.count = media->FrameCount();
    timeline.duration = media->Duration();
    if (media->TimesInOrder()) {
        timeline.times = media->FrameTimes();
        timeline.endTime = media->EndTime();
    } else {
        timeline.timeGoesBackAt = media->TimeGoesBackAt();
    }
    timeline.unturnedDegrees = media->UnturnedDegrees();
    timeline.framesListed = media->FramesListed();
    timeline.framesInFile = media->FramesInFile();
    source->media_ = std::move(media);
    return source;
}

VideoSource::~VideoSource() = default;

bool VideoSource::PrepareReaders(const ChosenFrames& chosen, int files, VideoFault& fault)
{
    const ChosenFrames frames = Positions(chosen);
    if (media_) {
        avifile::MediaVideo& media = *media_;
        const int threads = DecoderThreadsFor(cpus_, frames, files,
                                              [&media](int position) { return media.KeyFrameAtOrBefore(position); });
        if (!media.DecodeWith(threads, fault)) return false;
        readers_.push_back(FrameReader::Over(std::move(media_)));
        readers_.front()->Expect(Wanted(frames, files));
        return true;
    }
    if (!readers_.empty()) return true;
    const ReadersWanted wanted = PrepareRuns(frames, files);
    for (int i = 0; i < wanted.count; ++i) {
        VideoFault refused;
        // The first reader reads the stream the video opened with; the others open the file again.
        auto opened =
            i == 0 ? FrameReader::On(avi_, wanted.threads, refused) : FrameReader::Open(path_, wanted.threads, refused);
        if (!opened) {
            // A reader short of the wanted ones leaves the others to share its frames.
            if (!readers_.empty()) break;
            fault = refused;
            if (fault.kind == VideoFault::Kind::NoDecoder) fault.detail = CodecName(avi_->streamInfo);
            if (!avifile::FFmpegDecodesFrameSize(width_, height_)) {
                fault.kind = VideoFault::Kind::FrameSizeTooLarge;
                fault.width = width_;
                fault.height = height_;
            }
            return false;
        }
        readers_.push_back(std::move(opened));
    }
    if (readers_.size() == 1) readers_.front()->Expect(Wanted(frames, files));
    return true;
}

// The runs of the AVI video's chosen files, and the readers wanted for them: side by side where
// there are several runs and CPUs to spare, of one thread each for frames that stand alone, as
// CpuSplit.h has it. Frames that stand alone are converted as they decode; those of runs that
// lie ahead of the taker wait decoded, in half the memory, and each reader holds as many as its
// longest run within the memory the queues may take, so that a reader whose run lies ahead
// goes on decoding while the taker is on the runs before it.
VideoSource::ReadersWanted VideoSource::PrepareRuns(const ChosenFrames& frames, int files)
{
    PAVISTREAM stream = avi_->stream.get();
    const auto keyFrameAtOrBefore = [stream](int position) {
        return static_cast<int>(AVIStreamKeyFrameAtOrBefore(stream, position));
    };
    const bool standAlone = AVIStreamEveryFrameKey(stream);
    const int framesPerRun = standAlone ? 1 : FramesPerRun(frames, files, 0, keyFrameAtOrBefore);
    runs_ = RunsOf(frames, files, keyFrameAtOrBefore);
    const int runs = static_cast<int>(runs_.size());
    const int most = standAlone ? ReadersSideBySide(cpus_) : RunReaders(cpus_, framesPerRun, runs);
    const int readers = cpus_ > 1 ? std::min(most, runs) : 1;
    if (readers <= 1) return {1, DecoderThreadsFor(cpus_, frames, files, keyFrameAtOrBefore)};
    heldPerReader_ = HeldPerReader(LongestRun(runs_), readers, width_, height_);
    holdAhead_ = !standAlone;
    return {readers, RunReaderThreads(framesPerRun)};
}

bool VideoSource::Decode(const ChosenFrames& frames, int files, const FrameTaker& take, const StopAsked& stopAsked,
                         PipelineThreads threads)
{
    const Dealing dealing{readers_.size() == 1 ? std::vector<FileRun>{{0, files}} : runs_, heldPerReader_, holdAhead_};
    return DecodeInFileOrder(readers_, dealing, Positions(frames), files, *FramePool::Make(width_, height_), take,
                             stopAsked, threads);
}

ChosenFrames VideoSource::Positions(const ChosenFrames& frames) const
{
    return aviStep_ ? ChunksOf(frames, *aviStep_) : frames;
}

bool VideoSource::List(const ChosenFrames& frames, int files, const StopAsked& stopAsked, FrameList& list,
                       VideoFault& fault)
{
    list = FrameList{};
    if (ListedByIndex(frames, files, list)) return true;
    list = FrameList{};
    return ListedByDecoding(frames, files, stopAsked, list, fault);
}

// Another container's packets tell every frame where MediaVideo::PacketsTellFrames says so; an
// AVI file's index where it tells its chunks (AVIStreamChunkInfo), and where the first that
// carries data is a key frame that decodes to its own picture, so that no picture before one
// is lost. Picture types are left to decoding.
bool VideoSource::ListedByIndex(const ChosenFrames& frames, int files, FrameList& list)
{
    if (media_) {
        if (!media_->PacketsTellFrames()) return false;
        for (int file = 0; file < files && frames.PositionOf(file) < timeline_.count; ++file) {
            const int position = frames.PositionOf(file);
            list.frames.push_back({position, ListedFrame::Picture::Own, media_->KeyFrameAt(position)});
        }
        return true;
    }
    PAVISTREAM stream = avi_->stream.get();
    // The first chunk that carries data, past the empty ones that may come first.
    AVICHUNKINFO picture{};
    long position = 0;
    do {
        if (position >= avi_->frameCount || !AVIStreamChunkInfo(stream, position++, &picture)) return false;
    } while (picture.picturePosition < 0);
    if (!picture.keyFrame || !DecodesToItsOwnPicture(picture.picturePosition)) return false;
    const ChosenFrames chunks = Positions(frames);
    for (int file = 0; file < files; ++file) {
        const long chunk = chunks.PositionOf(file);
        AVICHUNKINFO info{};
        if (!AVIStreamChunkInfo(stream, chunk, &info)) return false;
        ListedFrame listed{frames.PositionOf(file), ListedFrame::Picture::Own, info.keyFrame};
        if (info.picturePosition != chunk) {
            listed = {listed.position,
                      info.picturePosition < 0 ? ListedFrame::Picture::None : ListedFrame::Picture::Repeat};
        }
        list.frames.push_back(listed);
    }
    return true;
}

// An AVI chunk's picture, decoded by a reader of its own: a decoder may give its first picture
// only some chunks on.
bool VideoSource::DecodesToItsOwnPicture(long chunk) const
{
    VideoFault unused;  // decoding tells then
    const std::unique_ptr<FrameReader> reader = FrameReader::Open(path_, 1, unused);
    if (!reader) return false;
    const avifile::DecodedFramePtr decoded = reader->Decode(static_cast<int>(chunk));
    DECODEDFRAMEINFO info{};
    return decoded && AVIDecodedFrameInfo(decoded.get(), &info) && info.picturePosition == chunk;
}

// As a conversion on one CPU decodes them: one reader, each frame in turn.
bool VideoSource::ListedByDecoding(const ChosenFrames& frames, int files, const StopAsked& stopAsked, FrameList& list,
                                   VideoFault& fault)
{
    if (!PrepareReaders(frames, files, fault)) return false;
    FrameReader& reader = *readers_.front();
    const ChosenFrames positions = Positions(frames);
    reader.Expect(Wanted(positions, files));
    bool shown = false;
    for (int file = 0; file < files; ++file) {
        if (stopAsked && stopAsked()) {
            list.stopped = true;
            break;
        }
        const int position = positions.PositionOf(file);
        ListedFrame listed{frames.PositionOf(file), shown ? ListedFrame::Picture::Repeat : ListedFrame::Picture::None};
        DECODEDFRAMEINFO info{};
        if (const avifile::DecodedFramePtr decoded = reader.Decode(position)) {
            AVIDecodedFrameInfo(decoded.get(), &info);
            shown = true;
            if (info.picturePosition == position)
                listed = {listed.position, ListedFrame::Picture::Own, info.keyFrame, info.pictureType};
            else
                listed.picture = ListedFrame::Picture::Repeat;
        } else if (reader.Ended()) {
            break;
        }
        list.frames.push_back(listed);
    }
    return true;
}

VideoFault VideoSource::LastFrameFault() const
{
    return readers_.empty() ? VideoFault{} : readers_.front()->LastFault();
}

int VideoSource::PicturesLost() const { return readers_.empty() ? 0 : readers_.front()->PicturesLost(); }

int VideoSource::LossCause() const { return readers_.empty() ? 0 : readers_.front()->LossCause(); }

std::string FFmpegErrorText(int code) { return AVIErrorText(code); }

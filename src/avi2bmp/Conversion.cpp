#include "Conversion.h"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "AviVideo.h"
#include "FrameDecoding.h"
#include "FrameNames.h"
#include "FrameWriter.h"
#include "Interrupt.h"
#include "ProgressBar.h"
#include "UniqueFd.h"
#include "UnreadableFrames.h"

namespace {

// Why the file itself could not be read, as the system puts it.
std::string ReadFailure(const std::string& video)
{
    const UniqueFd file(::open(video.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return std::strerror(errno);
    return "not a regular file";
}

std::string OpenFailure(const std::string& video, TOpenFault fault)
{
    switch (fault) {
    case TOpenFault::CannotRead: return "cannot open: " + ReadFailure(video);
    case TOpenFault::NotAvi: return "not an AVI file, or its header is damaged";
    case TOpenFault::NoVideoStream: return "no video stream";
    case TOpenFault::UnreadableVideoStream: return "its video stream cannot be read";
    case TOpenFault::UnusableHeader: return "its video header gives no frame size or frame rate";
    case TOpenFault::None: break;
    }
    return "cannot open";
}

// The codec's four-character name from the stream header, when it is one.
std::string CodecName(const AVISTREAMINFOA& stream)
{
    std::string name;
    for (int shift = 0; shift < 32; shift += 8) name += static_cast<char>(stream.fccHandler >> shift & 0xFF);
    const bool printable =
        std::all_of(name.begin(), name.end(), [](char c) { return std::isprint(static_cast<unsigned char>(c)); });
    return printable ? " (" + name + ")" : "";
}

// The threads of a decoder that has cpus CPUs to itself. Two a CPU kept two cores busier than
// FFmpeg's own choice of one a core and one more (H.264 with B-frames, 300 frames at 1080p on two
// cores: 3.43 s against 3.73, medians of 9 alternating runs), and nothing else was slower. On one
// CPU a second thread only takes turns with the first.
int DecoderThreads(int cpus)
{
    constexpr int kMostDecoderThreads = 16;
    return cpus == 1 ? 1 : std::min(2 * cpus, kMostDecoderThreads);
}

// Frames that stand alone decode on every CPU, one reader a CPU on a share of its own, each
// reader on one thread. Others keep one reader, whose decoder then uses every CPU itself. None
// when no decoder reads the stream (asked of the video-file layer directly: the window's reader
// would open a box about it).
std::vector<std::unique_ptr<FrameReader>> OpenReaders(const std::string& path, const AviVideo& video, int files,
                                                      int cpus)
{
    std::vector<std::unique_ptr<FrameReader>> readers;
    const bool sideBySide = cpus > 1 && files > 1 && AVIStreamEveryFrameKey(video.stream.get());
    const int threads = sideBySide ? 1 : DecoderThreads(cpus);
    const int wanted = sideBySide ? std::min(cpus, files) : 1;
    for (int i = 0; i < wanted; ++i) {
        auto opened = FrameReader::Open(path, threads);
        if (!opened) break;
        readers.push_back(std::move(opened));
    }
    return readers;
}

// The window's at most 999 files, or with --all one for every chosen frame.
int FilesFor(const ChosenFrames& frames, const FrameChoice& choice)
{
    return choice.all ? frames.Count() : std::min(frames.Count(), kMaxFrameFiles);
}

// What the conversion needs of a video once it is open, whatever its container.
struct OpenedVideo {
    std::string error;  // why it cannot be converted
    ChoiceForVideo chosen;
    std::vector<std::unique_ptr<FrameReader>> readers;
    int width = 0;
    int height = 0;
};

// An AVI file goes the window's way: its reader's frame count, rate and size, its index positions.
OpenedVideo OpenAvi(const std::string& video, const FrameChoice& choice, int cpus)
{
    OpenedVideo opened;
    const AviOpening opening = OpenAviVideo(video);
    if (!opening.video) {
        opened.error = OpenFailure(video, opening.fault);
        return opened;
    }
    const AviVideo& avi = *opening.video;
    opened.chosen = ChooseFrames(choice, avi.frameCount, avi.streamInfo.dwRate, avi.streamInfo.dwScale);
    if (!opened.chosen.error.empty()) return opened;
    opened.readers = OpenReaders(video, avi, FilesFor(opened.chosen.frames, choice), cpus);
    if (opened.readers.empty()) opened.error = "no decoder for its codec" + CodecName(avi.streamInfo);
    opened.width = avi.width;
    opened.height = avi.height;
    return opened;
}

// Any other container: one reader, every decoded frame a position, times by the frames' own.
OpenedVideo OpenOtherContainer(const std::string& video, const FrameChoice& choice, int cpus)
{
    OpenedVideo opened;
    auto media = avifile::MediaVideo::Open(video, DecoderThreads(cpus), opened.error);
    if (!media) return opened;
    opened.chosen = media->TimesInOrder() ? ChooseFrames(choice, media->FrameTimes(), media->EndTime())
                                          : ChooseFramesByNumber(choice, media->FrameCount(), media->TimeGoesBackAt());
    opened.width = media->Width();
    opened.height = media->Height();
    opened.readers.push_back(FrameReader::Over(std::move(media)));
    return opened;
}

// The container is known by the file's content, as FFmpeg reads it.
OpenedVideo OpenVideo(const std::string& video, const FrameChoice& choice, int cpus)
{
    if (std::error_code unused; !std::filesystem::is_regular_file(video, unused))
        return OpenedVideo{"cannot open: " + ReadFailure(video), {}, {}, 0, 0};
    const avifile::ContainerProbe probe = avifile::ProbeContainer(video);
    if (!probe.error.empty()) return OpenedVideo{"cannot open: " + probe.error, {}, {}, 0, 0};
    return probe.avi ? OpenAvi(video, choice, cpus) : OpenOtherContainer(video, choice, cpus);
}

std::string WithClosingSlash(const std::string& folder) { return folder.ends_with('/') ? folder : folder + "/"; }

// A frame file's name: digits only, then ".bmp".
std::optional<int> FrameNameDigitsOf(const std::string& name)
{
    const std::size_t digits = name.size() - std::min<std::size_t>(name.size(), 4);
    if (digits == 0 || !name.ends_with(".bmp") ||
        !std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(digits),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<int>(digits);
}

// Files of an earlier run whose names are of another width would sort among the new ones in a
// file list; they are the user's, so they are only pointed out.
std::string OtherFrameNames(const std::string& folder, int digits)
{
    std::error_code error;
    int found = 0;
    std::optional<int> width;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const auto named = FrameNameDigitsOf(entry->path().filename().string());
        if (!named || *named == digits) continue;
        ++found;
        width = width ? std::min(*width, *named) : *named;
    }
    if (found == 0) return "";
    return folder + " already holds " + std::to_string(found) + " frame file" + (found == 1 ? "" : "s") + " of " +
           std::to_string(*width) + "-digit names from an earlier run, which stay; the new files have " +
           std::to_string(digits) + "-digit names";
}

// Pictures that did not decode take no frame number, as in the ffmpeg command's files.
std::string LostPictures(int lost, const std::string& cause)
{
    return std::to_string(lost) + (lost == 1 ? " picture" : " pictures") + " could not be decoded" +
           (cause.empty() ? "" : " (" + cause + ")") + "; the files hold the frames that could, numbered in turn";
}

// How the frames went to their files: how many files were given their frame (fewer than
// chosen where the video's frames ended first), and whether not one frame could be read.
struct Written {
    int files = 0;
    bool noneRead = false;
};

// Frames that cannot be decoded repeat the one before, as in the window, and before the first
// decoded frame there is nothing to write.
Written DecodeAndWrite(const std::string& video, const OpenedVideo& opened, int files, int digits,
                       PipelineThreads threads, ProgressBar& progress, ConversionResult& result)
{
    const ChosenFrames& frames = opened.chosen.frames;
    ProgressBar::Video shown = progress.Begin(video, files);
    FrameWriter writer(
        result.folder, digits, [&shown](int done) { shown.Update(done); }, Interrupted, threads);
    std::shared_ptr<const FrameBuffer> last;
    UnreadableFrames unreadable;
    Written handed;
    const bool decodedAll = DecodeInFileOrder(
        opened.readers, frames, files, *FramePool::Make(opened.width, opened.height),
        [&](int file, std::shared_ptr<const FrameBuffer> frame) {
            handed.files = file + 1;
            if (frame)
                last = std::move(frame);
            else
                unreadable.Add(frames.PositionOf(file) + 1, last != nullptr);
            return !last || writer.Write(file, last);
        },
        Interrupted, threads);
    const FrameWriter::Outcome written = writer.Finish();
    result.filesWritten = written.filesWritten;
    // Frames past the limit are only left out where the video still had them.
    result.framesLeftOut = handed.files == files ? frames.Count() - files : 0;
    if (unreadable.Count() > 0) result.unreadable = unreadable.Description();
    if (const int lost = opened.readers.front()->PicturesLost(); lost > 0 && handed.files > 0)
        result.unreadable = LostPictures(lost, opened.readers.front()->LossCause());
    if (!written.error.empty()) {
        result.outcome = ConversionResult::Outcome::Failed;
        result.error = written.error;
    } else if (written.interrupted || !decodedAll) {
        result.outcome = ConversionResult::Outcome::Interrupted;
    } else if (files > 0 && unreadable.Count() == handed.files) {
        result.outcome = ConversionResult::Outcome::Failed;
        const int none = handed.files == 0 ? files : handed.files;
        result.error = none == 1 ? "its one frame could not be read"
                                 : "none of its " + std::to_string(none) + " frames could be read";
        if (const std::string cause = opened.readers.front()->LastError(); !cause.empty()) result.error += ": " + cause;
        handed.noneRead = true;
    }
    return handed;
}

ConversionResult Failed(ConversionResult result, std::string cause)
{
    result.outcome = ConversionResult::Outcome::Failed;
    result.error = std::move(cause);
    return result;
}

}  // namespace

std::string FolderFor(const std::string& video, const std::string& folder)
{
    return folder.empty() ? OutputFolderFor(video) : WithClosingSlash(folder);
}

// The video is opened, and the frames chosen, before its folder is made, so a file that is no
// video leaves no folder; a folder made for a video none of whose frames can be read goes again.
ConversionResult ConvertVideo(const std::string& video, const std::string& folder, const FrameChoice& choice,
                              CpuShare cpus, ProgressBar& progress)
{
    ConversionResult result;
    result.folder = FolderFor(video, folder);
    if (result.folder.empty()) return Failed(result, "its name gives no folder of its own; name one with --output");
    const OpenedVideo opened = OpenVideo(video, choice, cpus.own);
    const ChoiceForVideo& chosen = opened.chosen;
    if (!chosen.error.empty()) {
        result.outcome = ConversionResult::Outcome::NoSuchFrames;
        result.error = chosen.error;
        return result;
    }
    if (!opened.error.empty()) return Failed(result, opened.error);
    const int files = FilesFor(chosen.frames, choice);
    const int digits = FrameNameDigits(choice.all ? files : kMaxFrameFiles);
    // The menu command's folder lies one level under the home folder; a folder named on the
    // command line gets the folders it needs.
    const OutputFolder made = MakeOutputFolder(result.folder, !folder.empty());
    if (!made.error.empty()) return Failed(result, "cannot create folder " + result.folder + ": " + made.error);
    result.otherFrameNames = OtherFrameNames(result.folder, digits);
    const PipelineThreads threads = cpus.run > 1 ? PipelineThreads::Own : PipelineThreads::Caller;
    const Written written = DecodeAndWrite(video, opened, files, digits, threads, progress, result);
    if (written.noneRead && made.made) RemoveMadeFolder(result.folder);
    if (choice.Given() && written.files > 0)
        result.frames = DescribeFrames(chosen.frames, written.files) + " → " + FrameFileName(0, digits) +
                        (written.files > 1 ? "–" + FrameFileName(written.files - 1, digits) : "");
    return result;
}

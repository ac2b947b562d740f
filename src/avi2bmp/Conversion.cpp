#include "Conversion.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "CpuSplit.h"
#include "EscapedName.h"
#include "FaultText.h"
#include "FrameNames.h"
#include "FrameWriter.h"
#include "Interrupt.h"
#include "Listing.h"
#include "ProgressBar.h"
#include "UnreadableText.h"
#include "VideoSource.h"

namespace {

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
    return EscapedName(folder) + " already holds " + std::to_string(found) + " frame file" + (found == 1 ? "" : "s") +
           " of " + std::to_string(*width) + "-digit names from an earlier run, which stay; the new files have " +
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
Written DecodeAndWrite(const std::string& video, VideoSource& source, const ChosenFrames& frames, int files, int digits,
                       CpuShare cpus, ProgressBar& progress, ConversionResult& result)
{
    const PipelineThreads threads = cpus.run > 1 ? PipelineThreads::Own : PipelineThreads::Caller;
    ProgressBar::Video shown = progress.Begin(video, files);
    FrameWriter writer(
        result.folder, digits, [&shown](int done) { shown.Update(done); }, Interrupted, threads,
        FrameWriters(cpus.own));
    std::shared_ptr<const FrameBuffer> last;
    int lastNumber = 0;
    UnreadableFrames unreadable;
    Written handed;
    const bool decodedAll = source.Decode(
        frames, files,
        [&](int file, std::shared_ptr<const FrameBuffer> frame) {
            handed.files = file + 1;
            if (frame) {
                last = std::move(frame);
                lastNumber = frames.PositionOf(file) + 1;
            } else {
                unreadable.Add(frames.PositionOf(file) + 1, last != nullptr);
            }
            return !last || writer.Write(file, lastNumber, last);
        },
        Interrupted, threads);
    const FrameWriter::Outcome written = writer.Finish();
    result.filesWritten = written.filesWritten;
    // Frames past the limit are only left out where the video still had them.
    result.framesLeftOut = handed.files == files ? frames.Count() - files : 0;
    if (unreadable.Count() > 0) result.unreadable = UnreadableText(unreadable);
    if (const int lost = source.PicturesLost(); lost > 0 && handed.files > 0)
        result.unreadable = LostPictures(lost, CauseOf(FaultOf(VideoFault::Kind::FrameUnreadable, source.LossCause())));
    if (written.fault) {
        result.outcome = ConversionResult::Outcome::Failed;
        result.error = Described(written.fault);
    } else if (written.interrupted || !decodedAll) {
        result.outcome = ConversionResult::Outcome::Interrupted;
    } else if (files > 0 && handed.files == 0 && frames.first > 0) {
        // Only the decoder finds where another container's frames end, some before the count.
        result.outcome = ConversionResult::Outcome::NoSuchFrames;
        result.error = "its frames end before frame " + std::to_string(frames.first + 1);
        handed.noneRead = true;
    } else if (files > 0 && unreadable.Count() == handed.files) {
        result.outcome = ConversionResult::Outcome::Failed;
        result.error = NoneReadText(handed.files == 0 ? files : handed.files, source.LastFrameFault());
        handed.noneRead = true;
    }
    return handed;
}

// The list of the frames, as --list gives it, of a video opened again: the conversion's readers
// took the one before. A table that cannot be had fails the run, as a frame file would.
void WriteTable(const std::string& video, const FrameChoice& choice, CpuShare cpus, ConversionResult& result)
{
    const Listing listing = ListFrames(video, choice, cpus.own);
    if (listing.outcome == Listing::Outcome::Interrupted) {
        result.outcome = ConversionResult::Outcome::Interrupted;
        return;
    }
    std::string error = listing.error;
    if (error.empty()) {
        const Expected<void> written = WriteFrameTable(result.folder, FrameTableHeader() + listing.rows);
        if (written) return;
        error = Described(written.error());
    }
    result.outcome = ConversionResult::Outcome::Failed;
    result.error = error;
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
                              bool table, CpuShare cpus, ProgressBar& progress)
{
    ConversionResult result;
    result.folder = FolderFor(video, folder);
    if (result.folder.empty()) return Failed(result, "its name gives no folder of its own; name one with --output");
    VideoFault fault;
    const std::unique_ptr<VideoSource> source =
        VideoSource::Open(video, cpus.own, ChoiceToCome{!choice.from, choice.every}, fault, Interrupted);
    if (Interrupted()) {
        result.outcome = ConversionResult::Outcome::Interrupted;
        return result;
    }
    if (!source) return Failed(result, Described(fault));
    // As the ffmpeg command fails on it: a video of no frames is no success, whatever is chosen.
    if (source->Timeline().count == 0) return Failed(result, "no frames");
    const ChoiceForVideo chosen = ChooseFrames(choice, source->Timeline());
    if (!chosen.error.empty()) {
        result.outcome = ConversionResult::Outcome::NoSuchFrames;
        result.error = chosen.error;
        return result;
    }
    const int files = FilesFor(chosen.frames, choice);
    if (!source->PrepareReaders(chosen.frames, files, fault)) return Failed(result, Described(fault));
    if (const auto degrees = source->Timeline().unturnedDegrees)
        result.unturned =
            "its display matrix turns by " + std::to_string(*degrees) + "°; the frames are written unturned";
    if (const FrameTimeline& timeline = source->Timeline(); timeline.framesListed > 0)
        result.cutOff = "the file ends after " + std::to_string(timeline.framesInFile) + " of the " +
                        std::to_string(timeline.framesListed) + " frames its header lists";
    const int digits = FrameNameDigitsFor(files, choice);
    // The menu command's folder lies one level under the home folder; a folder named on the
    // command line gets the folders it needs.
    const Expected<OutputFolder> made = MakeOutputFolder(result.folder, !folder.empty());
    if (!made) return Failed(result, Described(made.error()));
    result.otherFrameNames = OtherFrameNames(result.folder, digits);
    const Written written = DecodeAndWrite(video, *source, chosen.frames, files, digits, cpus, progress, result);
    if (written.noneRead && made->made) RemoveMadeFolder(result.folder);
    if (table && result.outcome == ConversionResult::Outcome::Converted) WriteTable(video, choice, cpus, result);
    if (choice.Given() && written.files > 0)
        result.frames = DescribeFrames(chosen.frames, written.files) + " → " + FrameFileName(0, digits) +
                        (written.files > 1 ? "–" + FrameFileName(written.files - 1, digits) : "");
    return result;
}

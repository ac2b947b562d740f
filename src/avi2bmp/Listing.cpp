#include "Listing.h"

#include <algorithm>
#include <memory>

#include "FaultText.h"
#include "FrameNames.h"
#include "Interrupt.h"
#include "VideoSource.h"

namespace {

const char* PictureWord(ListedFrame::Picture picture)
{
    switch (picture) {
    case ListedFrame::Picture::Own: return "own";
    case ListedFrame::Picture::Repeat: return "repeat";
    case ListedFrame::Picture::None: return "none";
    }
    return "";
}

std::string Row(const ListedFrame& frame, int file, int digits, const FrameTimeline& timeline)
{
    const bool written = frame.picture != ListedFrame::Picture::None;
    return (written ? FrameFileName(file, digits) : "-") + "\t" + std::to_string(frame.position + 1) + "\t" +
           TimeChoosing(frame.position, timeline).value_or("-") + "\t" + (frame.keyFrame ? "1" : "0") + "\t" +
           frame.pictureType + "\t" + PictureWord(frame.picture) + "\n";
}

Listing Failed(std::string cause)
{
    Listing listing;
    listing.outcome = Listing::Outcome::Failed;
    listing.error = std::move(cause);
    return listing;
}

}  // namespace

std::string FrameTableHeader() { return "file\tframe\ttime\tkey\ttype\tpicture\n"; }

// Chosen as a conversion chooses them, with the same faults.
Listing ListFrames(const std::string& video, const FrameChoice& choice, int cpus)
{
    Listing listing;
    VideoFault fault;
    const std::unique_ptr<VideoSource> source =
        VideoSource::Open(video, cpus, ChoiceToCome{!choice.from, choice.every}, fault, Interrupted);
    if (Interrupted()) {
        listing.outcome = Listing::Outcome::Interrupted;
        return listing;
    }
    if (!source) return Failed(Described(fault));
    const FrameTimeline& timeline = source->Timeline();
    if (timeline.count == 0) return Failed("no frames");
    const ChoiceForVideo chosen = ChooseFrames(choice, timeline);
    if (!chosen.error.empty()) {
        listing.outcome = Listing::Outcome::NoSuchFrames;
        listing.error = chosen.error;
        return listing;
    }
    const int files = FilesFor(chosen.frames, choice);
    FrameList list;
    if (!source->List(chosen.frames, files, Interrupted, list, fault)) return Failed(Described(fault));
    if (list.stopped) {
        listing.outcome = Listing::Outcome::Interrupted;
        return listing;
    }
    if (list.frames.empty() && chosen.frames.first > 0) {
        listing.outcome = Listing::Outcome::NoSuchFrames;
        listing.error = "its frames end before frame " + std::to_string(chosen.frames.first + 1);
        return listing;
    }
    if (std::none_of(list.frames.begin(), list.frames.end(),
                     [](const ListedFrame& frame) { return frame.picture == ListedFrame::Picture::Own; }))
        return Failed(
            NoneReadText(list.frames.empty() ? files : static_cast<int>(list.frames.size()), source->LastFrameFault()));
    const int digits = FrameNameDigitsFor(files, choice);
    for (std::size_t file = 0; file < list.frames.size(); ++file)
        listing.rows += Row(list.frames[file], static_cast<int>(file), digits, timeline);
    return listing;
}

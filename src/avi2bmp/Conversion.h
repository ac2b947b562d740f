#pragma once
// One video into the frame files that the window's menu command writes: the same reader, the
// same names, the same limit and the same BMP writer, without the pause and as fast as the
// frames decode and write; of all its frames, or of those chosen; with --all past the limit,
// in names as wide as their number needs.
#include <string>

#include "FrameChoice.h"

class ProgressBar;

struct ConversionResult {
    enum class Outcome { Converted, Failed, Interrupted, NoSuchFrames };
    Outcome outcome = Outcome::Converted;
    std::string folder;  // where the files go, with its closing "/"
    int filesWritten = 0;
    int framesLeftOut = 0;  // frames chosen past the last file's number
    std::string frames;  // when frames were chosen: which frames the files hold, in words
    std::string unreadable;  // the frames that could not be read, and what their files hold, in words
    std::string cutOff;  // where the file ends before the frames its header lists, in words
    std::string unturned;  // a display matrix the frames are not turned by, in words
    std::string otherFrameNames;  // frame files of another name width already in the folder, in words
    std::string error;  // for Failed and NoSuchFrames: the cause, in words
};

// The folder the files go to: folder, or for an empty one the menu command's own (the home
// folder, then the video's base name); empty when the video's name gives none.
std::string FolderFor(const std::string& video, const std::string& folder);

// The CPUs a conversion may keep busy: its own share, for its decoders and writers, and all of
// the run's, whose idle moments its pipeline's threads fill when there is more than one.
struct CpuShare {
    int own = 1;
    int run = 1;
};

// folder: as for FolderFor.
// table: the list of the frames written too, as --list gives it, as frames.tsv beside them.
ConversionResult ConvertVideo(const std::string& video, const std::string& folder, const FrameChoice& choice,
                              bool table, CpuShare cpus, ProgressBar& progress);

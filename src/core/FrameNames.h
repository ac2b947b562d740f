#pragma once
// Where a video's frames go and what their files are called, the same for the window and the
// converter.
#include <memory>
#include <string>

#include "Expected.h"

namespace dib {
class FolderInUse;
}

// At most this many frame files are written for the window: 0001.bmp to 0999.bmp.
constexpr int kMaxFrameFiles = 999;

// The file name without folder and without its last extension.
std::string VideoBaseName(const std::string& path);
// The folder a video's frames go to: the home folder, the base name, a closing "/"; empty
// when the base name names no folder of its own ("", "." or "..").
std::string OutputFolderFor(const std::string& path);
// The frame file of frame index (from 0): 0001.bmp, 0002.bmp, ..., with at least digits digits.
std::string FrameFileName(int index, int digits = 4);
// The digits that the names of that many frame files need, so that all names of one video are as
// wide and sort in order: 4 up to 9999 files (the window's names), then as many as the count has.
int FrameNameDigits(int files);

struct OutputFolder {
    OutputFolder();
    OutputFolder(OutputFolder&& other) noexcept;
    ~OutputFolder();

    bool made = false;  // this call made it
    // Held while the frames are written into it, so that no other run takes the files this one
    // has in hand for those of a run that was stopped.
    std::unique_ptr<dib::FolderInUse> inUse;
};
// Makes the folder for a video's frames unless it is there, and holds it: the hidden files that
// runs stopped part-way left there go, unless another run is writing into it. The window's
// folder lies one level under the home folder, so its parent must be there; withParents makes
// the folders above too. The fault, where it is not there, is CannotMakeFolder with the
// system's errno.
Expected<OutputFolder> MakeOutputFolder(const std::string& folder, bool withParents);
// A folder made for a video that turned out unreadable goes again, unless something has been
// put into it meanwhile: removing a folder takes it only while it is empty.
void RemoveMadeFolder(const std::string& folder);

// The list of a video's frames beside them in its folder (with its closing "/"): frames.tsv,
// complete under its name or not there at all. The fault as for a frame file.
Expected<void> WriteFrameTable(const std::string& folder, const std::string& table);

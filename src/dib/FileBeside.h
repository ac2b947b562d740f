#pragma once
// A file written beside the one it is for and given that name only once it is complete, so
// that no stop at any moment leaves a part of a file under the name. Where the folder's file
// system makes unnamed files (ext4, xfs, btrfs, tmpfs), it has no name at all until then, and a
// process killed part-way leaves nothing; only to replace an earlier file is it first linked
// under a hidden name and renamed over that file, since Linux links no file over an existing
// name. Elsewhere (NFS, FAT, FUSE) it is written under a hidden name from the start.
#include <string>
#include <string_view>

#include "Expected.h"
#include "UniqueFd.h"

namespace dib {

class FileBeside {
public:
    // A file beside target (a full name) to write. A file at target that may not be replaced (a
    // folder, a file whose owner may not write it) is refused at once. The fault, where it is
    // not, is CannotCreateFile with the system's errno and target.
    static Expected<FileBeside> Open(std::string target);
    FileBeside(FileBeside&& other) noexcept;
    FileBeside& operator=(FileBeside&& other) noexcept;
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;
    // A file never put in place goes.
    ~FileBeside();

    int fd() const { return fd_.get(); }
    const std::string& Target() const { return target_; }

    // Every byte is written. A named file is closed, which tells of a write that failed late;
    // an unnamed one stays open, its descriptor the only way to it until it has a name. The
    // fault, where it is not, is CannotWriteFile.
    Expected<void> Written();
    // Gives the file its name, replacing a file of that name. The fault, where it is not, is
    // CannotCreateFile, or CannotWriteFile for a write that failed late; the file goes with it.
    Expected<void> MoveIntoPlace();

private:
    explicit FileBeside(std::string target) : target_(std::move(target)) { }
    Expected<void> Place();
    void Remove() noexcept;

    std::string target_;
    std::string hidden_;  // its name while it has one of its own
    UniqueFd fd_;
};

// Whether name (without folder) is one FileBeside gives a file beside a BMP file, or beside the
// list of frames (frames.tsv): what a run stopped before it was moved into place left.
bool IsLeftBeside(std::string_view name);

}  // namespace dib

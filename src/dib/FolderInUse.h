#pragma once
// A folder that frame files are being written into. Several runs may write into one folder at
// once (two videos of the same name), so the files a run has in hand are its own to remove; only
// when no other run holds the folder are the hidden files of stopped runs taken for litter.
#include <string>

#include "UniqueFd.h"

namespace dib {

class FolderInUse {
public:
    // Holds folder for as long as this lives, shared with other runs; first, if no other run
    // holds it, removes the files beside BMP files that runs stopped part-way left there, and no
    // other file. Where the folder cannot be held alone (NFS, whose locks need a file open to
    // write), nothing is removed from it; it is written into all the same.
    explicit FolderInUse(const std::string& folder);

private:
    UniqueFd fd_;
};

}  // namespace dib

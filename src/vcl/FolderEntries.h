#pragma once
// What the file-browser lists show of a folder: its visible sub-folders, or its visible
// ordinary files that match a mask, each with its name's bytes and the text shown for it,
// sorted by that text without regard to letter case.
#include <string>
#include <vector>

struct FolderEntry {
    std::string name;  // the bytes, for opening
    std::string shown;  // the text in the list
};

std::vector<FolderEntry> SubFolders(const std::string& folder);
std::vector<FolderEntry> MatchingFiles(const std::string& folder, const std::string& mask);

// mask holds patterns ("*.BMP", "*.avi;*.mov") separated by ';', matched in any letter case.
bool MatchesMask(const std::string& name, const std::string& mask);

// folder and a name in it as one path.
std::string PathIn(const std::string& folder, const std::string& name);

#include "FolderEntries.h"

#include <QString>
#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <sstream>
#include <system_error>

#include "FileNames.h"
#include "QtText.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { Folder, File };

bool LessIgnoringCase(const FolderEntry& a, const FolderEntry& b)
{
    const int order = ToQString(a.shown).compare(ToQString(b.shown), Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.name < b.name;
}

template <class Keep> std::vector<FolderEntry> VisibleEntries(const std::string& folder, Kind kind, Keep keep)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.' || !keep(name)) continue;
        std::error_code statError;
        if (kind == Kind::Folder ? it->is_directory(statError) : it->is_regular_file(statError)) names.push_back(name);
    }
    const std::vector<std::string> shown = ShownNames(names);
    std::vector<FolderEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i) entries.push_back({names[i], shown[i]});
    std::sort(entries.begin(), entries.end(), LessIgnoringCase);
    return entries;
}

}  // namespace

std::vector<FolderEntry> SubFolders(const std::string& folder)
{
    return VisibleEntries(folder, Kind::Folder, [](const std::string&) { return true; });
}

std::vector<FolderEntry> MatchingFiles(const std::string& folder, const std::string& mask)
{
    return VisibleEntries(folder, Kind::File, [&](const std::string& name) { return MatchesMask(name, mask); });
}

bool MatchesMask(const std::string& name, const std::string& mask)
{
    std::istringstream patterns(mask);
    for (std::string pattern; std::getline(patterns, pattern, ';');)
        if (!pattern.empty() && ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    return false;
}

std::string PathIn(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

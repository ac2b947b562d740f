#include "FrameNames.h"

#include "FolderInUse.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "BmpFile.h"

namespace {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* user = ::getpwuid(::getuid())) return user->pw_dir;
    return "/";
}

}  // namespace

std::string VideoBaseName(const std::string& path)
{
    const std::string fileName = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = fileName.find_last_of('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::string OutputFolderFor(const std::string& path)
{
    const std::string base = VideoBaseName(path);
    if (base.empty() || base == "." || base == "..") return "";
    return HomeFolder() + "/" + base + "/";
}

std::string FrameFileName(int index, int digits)
{
    char name[32];
    std::snprintf(name, sizeof name, "%0*d.bmp", digits, index + 1);
    return name;
}

int FrameNameDigits(int files)
{
    int digits = 1;
    for (int rest = files; rest >= 10; rest /= 10) ++digits;
    return std::max(digits, 4);
}

OutputFolder::OutputFolder() = default;
OutputFolder::OutputFolder(OutputFolder&& other) noexcept = default;
OutputFolder::~OutputFolder() = default;

Expected<OutputFolder> MakeOutputFolder(const std::string& folder, bool withParents)
{
    if (folder.empty()) return SystemFault(VideoFault::Kind::CannotMakeFolder, ENOENT, folder);
    std::error_code error;
    OutputFolder result;
    result.made = withParents ? std::filesystem::create_directories(folder, error)
                              : std::filesystem::create_directory(folder, error);
    if (std::error_code unused; !std::filesystem::is_directory(folder, unused))
        return SystemFault(VideoFault::Kind::CannotMakeFolder, error ? error.value() : EEXIST, folder);
    result.inUse = std::make_unique<dib::FolderInUse>(folder);
    return result;
}

void RemoveMadeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::remove(folder, error);
}

// Named in the folder as it was given, as the frame files are.
Expected<void> WriteFrameTable(const std::string& folder, const std::string& table)
{
    const std::string name = folder + "frames.tsv";
    Expected<void> written = dib::WriteWholeFile(name, table);
    if (written) return written;
    VideoFault fault = std::move(written).error();
    fault.path = name;
    return fault;
}

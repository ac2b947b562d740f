#include "FileBeside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

#include "FileFaults.h"

namespace {

constexpr std::string_view kHiddenEnd = ".tmp";

// The system lets root write anything, so a file whose owner may not write it is protected
// here, by its mode: a rename would replace it.
Expected<void> CheckReplaceable(const std::string& target)
{
    struct stat status { };
    if (::stat(target.c_str(), &status) != 0) {
        if (errno == ENOENT) return {};
        return dib::CannotCreate(target);
    }
    if (S_ISDIR(status.st_mode)) return dib::CannotCreate(target, EISDIR);
    if (!(status.st_mode & S_IWUSR)) return dib::CannotCreate(target, EACCES);
    return {};
}

std::string FolderOf(const std::string& target) { return target.substr(0, target.find_last_of('/') + 1); }

// A name beside target that no other file has yet, with luck: the process and a serial number
// keep those of writers side by side apart, and a name taken after all is asked for again.
std::string NextHiddenName(const std::string& target)
{
    static std::atomic<unsigned> serial{0};
    const std::size_t slash = target.find_last_of('/') + 1;
    return target.substr(0, slash) + "." + target.substr(slash) + "." + std::to_string(::getpid()) + "." +
           std::to_string(serial++) + std::string(kHiddenEnd);
}

// An unnamed file is named through its descriptor's link in /proc, which needs no privilege
// (AT_EMPTY_PATH would need CAP_DAC_READ_SEARCH); without /proc (a bare chroot) it could never
// be named.
bool UnnamedFilesNameable()
{
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    return procMounted;
}

std::string DescriptorLink(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// How a file system without unnamed files refuses them; a kernel before 3.11 takes the flag for
// one it does not know and answers as for the folder itself. A folder that truly is not there
// is said all the same, by the open of a hidden file that follows.
bool RefusesUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// An unnamed file, or none (-1) where the folder's file system makes none.
Expected<int> OpenUnnamed(const std::string& target)
{
    if (!UnnamedFilesNameable()) return -1;
    const int fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && !RefusesUnnamedFiles(errno)) return dib::CannotCreate(target);
    return fd;
}

// A hidden name beside target, taken by make (a file made under it, or an unnamed one linked to
// it), which says whether it could.
template <typename MakeName> Expected<std::string> HiddenName(const std::string& target, MakeName make)
{
    int cause = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string hidden = NextHiddenName(target);
        if (make(hidden)) return hidden;
        cause = errno;
        if (cause != EEXIST) break;
    }
    return dib::CannotCreate(target, cause);
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

namespace dib {

Expected<FileBeside> FileBeside::Open(std::string target)
{
    if (Expected<void> replaceable = CheckReplaceable(target); !replaceable) return std::move(replaceable).error();
    FileBeside file(std::move(target));
    Expected<int> unnamed = OpenUnnamed(file.target_);
    if (!unnamed) return std::move(unnamed).error();
    file.fd_ = UniqueFd(*unnamed);
    if (file.fd_.valid()) return file;
    Expected<std::string> hidden = HiddenName(file.target_, [&file](const std::string& name) {
        file.fd_ = UniqueFd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        return file.fd_.valid();
    });
    if (!hidden) return std::move(hidden).error();
    file.hidden_ = std::move(*hidden);
    return file;
}

FileBeside::FileBeside(FileBeside&& other) noexcept
    : target_(std::move(other.target_)), hidden_(std::exchange(other.hidden_, {})), fd_(std::move(other.fd_))
{ }

FileBeside& FileBeside::operator=(FileBeside&& other) noexcept
{
    if (this != &other) {
        Remove();
        target_ = std::move(other.target_);
        hidden_ = std::exchange(other.hidden_, {});
        fd_ = std::move(other.fd_);
    }
    return *this;
}

FileBeside::~FileBeside() { Remove(); }

Expected<void> FileBeside::Written()
{
    if (!hidden_.empty() && !fd_.Close()) return CannotWrite(target_);
    return {};
}

Expected<void> FileBeside::MoveIntoPlace()
{
    Expected<void> placed = Place();
    if (!placed) Remove();
    return placed;
}

Expected<void> FileBeside::Place()
{
    const bool unnamed = hidden_.empty();
    if (unnamed) {
        const std::string link = DescriptorLink(fd_.get());
        if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno != EEXIST) return CannotCreate(target_);
            Expected<std::string> hidden = HiddenName(target_, [&link](const std::string& name) {
                return ::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
            });
            if (!hidden) return std::move(hidden).error();
            hidden_ = std::move(*hidden);
        }
    }
    if (!hidden_.empty() && ::rename(hidden_.c_str(), target_.c_str()) != 0) return CannotCreate(target_);
    hidden_.clear();
    // Only NFS and the like tell of a write that failed late, and they make no unnamed files;
    // should one tell it all the same, the name given goes again.
    if (unnamed && !fd_.Close()) {
        const VideoFault fault = CannotWrite(target_);
        ::unlink(target_.c_str());
        return fault;
    }
    return {};
}

void FileBeside::Remove() noexcept
{
    if (!hidden_.empty()) ::unlink(std::exchange(hidden_, {}).c_str());
    fd_.Close();
}

bool IsLeftBeside(std::string_view name)
{
    if (!name.starts_with('.') || !name.ends_with(kHiddenEnd)) return false;
    name = name.substr(1, name.size() - 1 - kHiddenEnd.size());
    for (int number = 0; number < 2; ++number) {  // the serial number, then the process
        const std::size_t dot = name.rfind('.');
        if (dot == std::string_view::npos || !AllDigits(name.substr(dot + 1))) return false;
        name = name.substr(0, dot);
    }
    return (name.size() > 4 && name.ends_with(".bmp")) || name == "frames.tsv";
}

}  // namespace dib

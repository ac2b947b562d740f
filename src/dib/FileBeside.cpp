#include "FileBeside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

#include "BmpFileError.h"

namespace {

constexpr std::string_view kHiddenEnd = ".tmp";

// The system lets root write anything, so a file whose owner may not write it is protected
// here, by its mode: a rename would replace it.
void CheckReplaceable(const std::string& target)
{
    struct stat status { };
    if (::stat(target.c_str(), &status) != 0) {
        if (errno == ENOENT) return;
        dib::FailToCreate(target, dib::LastError());
    }
    if (S_ISDIR(status.st_mode)) dib::FailToCreate(target, std::make_error_code(std::errc::is_a_directory));
    if (!(status.st_mode & S_IWUSR)) dib::FailToCreate(target, std::make_error_code(std::errc::permission_denied));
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

int OpenUnnamed(const std::string& target)
{
    if (!UnnamedFilesNameable()) return -1;
    const int fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && !RefusesUnnamedFiles(errno)) dib::FailToCreate(target, dib::LastError());
    return fd;
}

// A hidden name beside target, taken by make (a file made under it, or an unnamed one linked to
// it), which says whether it could.
template <typename MakeName> std::string HiddenName(const std::string& target, MakeName make)
{
    std::error_code cause;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string hidden = NextHiddenName(target);
        if (make(hidden)) return hidden;
        cause = dib::LastError();
        if (cause != std::errc::file_exists) break;
    }
    dib::FailToCreate(target, cause);
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

namespace dib {

FileBeside::FileBeside(std::string target) : target_(std::move(target))
{
    CheckReplaceable(target_);
    fd_ = UniqueFd(OpenUnnamed(target_));
    if (fd_.valid()) return;
    hidden_ = HiddenName(target_, [this](const std::string& hidden) {
        fd_ = UniqueFd(::open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        return fd_.valid();
    });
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

void FileBeside::Written()
{
    if (!hidden_.empty() && !fd_.Close()) FailToWrite(target_, LastError());
}

void FileBeside::MoveIntoPlace()
{
    try {
        const bool unnamed = hidden_.empty();
        if (unnamed) {
            const std::string link = DescriptorLink(fd_.get());
            if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                if (errno != EEXIST) FailToCreate(target_, LastError());
                hidden_ = HiddenName(target_, [&link](const std::string& hidden) {
                    return ::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0;
                });
            }
        }
        if (!hidden_.empty() && ::rename(hidden_.c_str(), target_.c_str()) != 0) FailToCreate(target_, LastError());
        hidden_.clear();
        // Only NFS and the like tell of a write that failed late, and they make no unnamed files;
        // should one tell it all the same, the name given goes again.
        if (unnamed && !fd_.Close()) {
            const std::error_code cause = LastError();
            ::unlink(target_.c_str());
            FailToWrite(target_, cause);
        }
    } catch (...) {
        Remove();
        throw;
    }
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

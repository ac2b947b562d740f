// A lock on the folder itself (flock on its descriptor) leaves no file behind of its own, and
// goes with the process that held it, however it ended.
#include "FolderInUse.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "FileBeside.h"

namespace {

struct DirectoryClose {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// Only regular files: a folder or a link of such a name is not one a run made.
void RemoveLeftBeside(int folder)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    const std::unique_ptr<DIR, DirectoryClose> directory(::fdopendir(listed));
    if (!directory) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(directory.get())) {
        struct stat status { };
        if (dib::IsLeftBeside(entry->d_name) && ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            ::unlinkat(folder, entry->d_name, 0);
    }
}

int Flock(int fd, int operation)
{
    int result = 0;
    while ((result = ::flock(fd, operation)) != 0 && errno == EINTR) { }
    return result;
}

}  // namespace

namespace dib {

// Taken alone first, then shared: a run that sweeps holds the folder alone only for the sweep,
// and one that finds it held by another sweeps nothing. Between the two another run may sweep,
// which finds nothing of this one's yet.
FolderInUse::FolderInUse(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (!fd_.valid()) return;
    if (Flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) RemoveLeftBeside(fd_.get());
    Flock(fd_.get(), LOCK_SH);
}

}  // namespace dib

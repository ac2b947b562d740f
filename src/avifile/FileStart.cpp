#include "FileStart.h"

extern "C" {
#include <libavutil/error.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace avifile {
namespace {

// The one owner of an open file; Close reports what the system says of it.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const char* name) : fd_(::open(name, O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool Opened() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

bool SystemFailure(int& fault) {
    fault = AVERROR(errno);
    return false;
}

}  // namespace

bool ReadFileStart(const char* name, std::size_t limit, std::vector<std::uint8_t>& bytes, int& fault) {
    fault = 0;
    // Asked of the name first: opening a pipe would wait for a writer.
    struct stat named {};
    if (::stat(name, &named) != 0) return SystemFailure(fault);
    if (!S_ISREG(named.st_mode)) return false;
    ReadOnlyFile file(name);
    if (!file.Opened()) return SystemFailure(fault);
    // No more than the file holds: most files are far shorter than the limit.
    bytes.assign(std::min(static_cast<std::size_t>(named.st_size), limit), 0);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.Descriptor(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return SystemFailure(fault);
        if (got == 0) break;  // the file grew shorter since it was asked of
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    if (!file.Close()) return SystemFailure(fault);
    return true;
}

}  // namespace avifile

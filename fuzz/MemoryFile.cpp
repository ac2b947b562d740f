#include "MemoryFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A harness that cannot set up its input has nothing to report but that.
[[noreturn]] void Fail(const char* what)
{
    std::perror(what);
    std::abort();
}

}  // namespace

MemoryFile::MemoryFile() : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC))
{
    if (fd_ < 0) Fail("memfd_create");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() { ::close(fd_); }

void MemoryFile::Fill(std::span<const std::uint8_t> bytes)
{
    if (::ftruncate(fd_, 0) != 0) Fail("ftruncate");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t got = ::pwrite(fd_, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
        if (got <= 0) Fail("pwrite");
        written += static_cast<std::size_t>(got);
    }
}

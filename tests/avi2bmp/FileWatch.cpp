#include "FileWatch.h"

#include <sys/stat.h>

#include <thread>

std::optional<ino_t> InodeOf(const std::filesystem::path& file)
{
    struct stat status { };
    if (::stat(file.c_str(), &status) != 0) return std::nullopt;
    return status.st_ino;
}

// A pause of even a millisecond would let a run of small frames write dozens more.
bool AwaitNewFile(const std::filesystem::path& file, std::optional<ino_t> earlier, std::chrono::seconds patience)
{
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const std::optional<ino_t> now = InodeOf(file);
        if (now && now != earlier) return true;
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::yield();
    }
}

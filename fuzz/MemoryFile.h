#pragma once
// A file in memory for the readers under test, which take only file names: one memfd,
// rewritten for every input, and named through /proc so that open() finds it. Nothing
// touches the disk, and no file is left behind when a run is stopped.
#include <cstdint>
#include <span>
#include <string>

class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // The file holds exactly these bytes afterwards.
    void Fill(std::span<const std::uint8_t> bytes);
    const std::string& Path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

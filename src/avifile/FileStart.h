#pragma once
// The first bytes of a file, read through the system so that a failure keeps the system's reason.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace avifile {

// At most limit bytes from the file's start, fewer when the file is shorter. False when they
// cannot be read, with fault set to the system's reason as AVERROR(errno), or to 0 when name
// is no regular file: a folder or a device holds no video, and a pipe would be read away.
bool ReadFileStart(const char* name, std::size_t limit, std::vector<std::uint8_t>& bytes, int& fault);

}  // namespace avifile

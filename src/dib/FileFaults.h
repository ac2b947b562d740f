#pragma once
// A file that could not be made or written, as the one fault value carries it: the system's
// errno and the file's full name.
#include <cerrno>
#include <string>

#include "VideoFault.h"

namespace dib {

// The file could not be made, or given its name.
inline VideoFault CannotCreate(std::string path, int systemError = errno)
{
    return SystemFault(VideoFault::Kind::CannotCreateFile, systemError, std::move(path));
}

// Its bytes could not be written.
inline VideoFault CannotWrite(std::string path, int systemError = errno)
{
    return SystemFault(VideoFault::Kind::CannotWriteFile, systemError, std::move(path));
}

}  // namespace dib

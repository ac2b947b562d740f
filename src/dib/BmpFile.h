#pragma once
// Writing 24-bit frames as uncompressed BMP files, byte for byte the same from the window and
// from the converter.
#include <cstdint>
#include <string>

#include "Expected.h"
#include "FileBeside.h"

namespace dib {

// pixels: width x height in the 24-bit frame memory (DibLayout.h), or null for no pixels. The
// file appears complete or not at all, and an existing file whose mode forbids writing is left
// alone. The fault, where it is not, is CannotCreateFile or CannotWriteFile with the system's
// errno and the file's full name.
Expected<void> WriteBmpFile(const std::string& fileName, int width, int height, const std::uint8_t* pixels);
// The same file, left beside its place, so that several can be written at once and still be
// put in place in the order of their names.
Expected<FileBeside> WriteBmpFileBeside(const std::string& fileName, int width, int height, const std::uint8_t* pixels);

// Any other file beside the frames, written as they are: complete under its name or not there at
// all. Its fault as for WriteBmpFile.
Expected<void> WriteWholeFile(const std::string& fileName, const std::string& bytes);

}  // namespace dib

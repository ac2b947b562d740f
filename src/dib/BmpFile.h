#pragma once
// Writing 24-bit frames as uncompressed BMP files, byte for byte the same from the window and
// from the converter.
#include <cstdint>
#include <string>
#include <system_error>

namespace dib {

// A file could not be made, or its bytes could not be written; with the system's cause and the
// full name of the file it was for.
class BmpFileError : public std::system_error {
public:
    enum class Stage { Create, Write };
    BmpFileError(Stage stage, std::string path, std::error_code cause);

    Stage stage() const { return stage_; }
    const std::string& path() const { return path_; }

private:
    Stage stage_;
    std::string path_;
};

// pixels: width x height in the 24-bit frame memory (DibLayout.h), or null for no pixels. The
// file appears complete or not at all, and an existing file whose mode forbids writing is left
// alone. Raises BmpFileError.
void WriteBmpFile(const std::string& fileName, int width, int height, const std::uint8_t* pixels);

}  // namespace dib

#pragma once
// Writing 24-bit frames as uncompressed BMP files, byte for byte the same from the window and
// from the converter.
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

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

// A file written in full under a hidden name beside the one it is for, not yet in its place:
// moved there by MoveIntoPlace, or removed when it goes without.
class BmpFileBeside {
public:
    // hidden: the file written, now this one's; target: its place.
    BmpFileBeside(std::string hidden, std::string target) : hidden_(std::move(hidden)), target_(std::move(target)) { }
    BmpFileBeside(BmpFileBeside&& other) noexcept;
    BmpFileBeside& operator=(BmpFileBeside&& other) noexcept;
    BmpFileBeside(const BmpFileBeside&) = delete;
    BmpFileBeside& operator=(const BmpFileBeside&) = delete;
    ~BmpFileBeside();

    // Raises BmpFileError; the hidden file is still removed.
    void MoveIntoPlace();

private:
    void Remove() noexcept;

    std::string hidden_;  // empty once moved into place or removed
    std::string target_;
};

// pixels: width x height in the 24-bit frame memory (DibLayout.h), or null for no pixels. The
// file appears complete or not at all, and an existing file whose mode forbids writing is left
// alone. Raises BmpFileError.
void WriteBmpFile(const std::string& fileName, int width, int height, const std::uint8_t* pixels);
// The same file, left beside its place, so that several can be written at once and still be
// put in place in the order of their names.
BmpFileBeside WriteBmpFileBeside(const std::string& fileName, int width, int height, const std::uint8_t* pixels);

// Any other file beside the frames, written as they are: complete under its name or not there at
// all. Raises BmpFileError.
void WriteWholeFile(const std::string& fileName, const std::string& bytes);

}  // namespace dib

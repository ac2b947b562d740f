#pragma once
// Why a BMP file could not be made or written, as the window and the converter say it.
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace dib {

// A file could not be made, or its bytes could not be written; with the system's cause and the
// full name of the file it was for.
class BmpFileError : public std::system_error {
public:
    enum class Stage { Create, Write };
    BmpFileError(Stage stage, std::string path, std::error_code cause)
        : std::system_error(cause, (stage == Stage::Create ? "cannot create " : "cannot write ") + path),
          stage_(stage),
          path_(std::move(path))
    { }

    Stage stage() const { return stage_; }
    const std::string& path() const { return path_; }

private:
    Stage stage_;
    std::string path_;
};

// The reason the system gave for the call that just failed.
inline std::error_code LastError() { return {errno, std::system_category()}; }

[[noreturn]] inline void FailToCreate(const std::string& path, std::error_code cause)
{
    throw BmpFileError(BmpFileError::Stage::Create, path, cause);
}

[[noreturn]] inline void FailToWrite(const std::string& path, std::error_code cause)
{
    throw BmpFileError(BmpFileError::Stage::Write, path, cause);
}

}  // namespace dib

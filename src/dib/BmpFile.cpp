// BMP files out. A frame's 24-bit memory already is the file's pixel block, so a file is one
// 54-byte header and that block, handed to the system straight from the frame. It goes
// to a hidden temporary file in the target's folder first and is renamed over the target only
// once it is complete: a failure part-way leaves the earlier file of that name untouched.
#include "BmpFile.h"

#include "BmpFormat.h"
#include "DibLayout.h"
#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

constexpr std::size_t kHeadersSize = bmp::kFileHeaderSize + bmp::kInfoHeaderSize;
using BmpHeaders = std::array<std::uint8_t, kHeadersSize>;

BmpHeaders HeadersFor(int width, int height)
{
    const auto pixelBytes = static_cast<std::uint32_t>(dib::PixelBytes(width, height));
    BmpHeaders headers{};
    std::uint8_t* file = headers.data();
    file[0] = 'B';
    file[1] = 'M';
    bmp::PutU32(file + 2, static_cast<std::uint32_t>(kHeadersSize) + pixelBytes);
    bmp::PutU32(file + 10, static_cast<std::uint32_t>(kHeadersSize));
    std::uint8_t* info = file + bmp::kFileHeaderSize;
    bmp::PutU32(info, bmp::kInfoHeaderSize);
    bmp::PutU32(info + 4, static_cast<std::uint32_t>(width));
    bmp::PutU32(info + 8, static_cast<std::uint32_t>(height));  // positive: rows bottom-up
    bmp::PutU16(info + 12, 1);
    bmp::PutU16(info + 14, 24);
    bmp::PutU32(info + 16, bmp::kRgb);
    bmp::PutU32(info + 20, pixelBytes);
    // Resolution, colours used and colours important stay 0.
    return headers;
}

// The reason the system gave for the call that just failed.
std::error_code LastError() { return {errno, std::system_category()}; }

[[noreturn]] void FailToCreate(const std::filesystem::path& fullName, std::error_code cause)
{
    throw dib::BmpFileError(dib::BmpFileError::Stage::Create, fullName.string(), cause);
}

[[noreturn]] void FailToWrite(const std::filesystem::path& fullName, std::error_code cause)
{
    throw dib::BmpFileError(dib::BmpFileError::Stage::Write, fullName.string(), cause);
}

// The system lets root write anything, so a file whose owner may not write it is protected
// here, by its mode.
void CheckReplaceable(const std::filesystem::path& target)
{
    struct stat status { };
    if (::stat(target.c_str(), &status) != 0) {
        if (errno == ENOENT) return;
        FailToCreate(target, LastError());
    }
    if (S_ISDIR(status.st_mode)) FailToCreate(target, std::make_error_code(std::errc::is_a_directory));
    if (!(status.st_mode & S_IWUSR)) FailToCreate(target, std::make_error_code(std::errc::permission_denied));
}

// A hidden file beside the target that goes away again unless it is moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target) : target_(target)
    {
        static std::atomic<unsigned> serial{0};
        const std::string stem = std::string(".")
                                     .append(target.filename().string())
                                     .append(".")
                                     .append(std::to_string(::getpid()))
                                     .append(".");
        std::error_code cause;
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = target.parent_path() / (stem + std::to_string(serial++) + ".tmp");
            fd_ = UniqueFd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (fd_.valid()) return;
            cause = LastError();
            if (cause != std::errc::file_exists) break;
        }
        FailToCreate(target, cause);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (path_.empty()) return;
        fd_.Close();
        ::unlink(path_.c_str());
    }

    int fd() const { return fd_.get(); }
    const std::filesystem::path& Target() const { return target_; }

    // Its bytes all reached the file, which from now on is the one returned's to remove.
    dib::BmpFileBeside Closed()
    {
        if (!fd_.Close()) FailToWrite(target_, LastError());
        return {std::exchange(path_, {}).string(), target_.string()};
    }

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    UniqueFd fd_;
};

// The page cache sizes its blocks after the write, and large blocks cost the system several
// times the copy itself to find: 300 frames of 1080p spent some 3 s in the system written a
// frame a call, 2 s in pieces of 1 MB, 0.5 s in pieces of 256 KB, as much as smaller ones.
constexpr std::size_t kLargestWrite = std::size_t{256} << 10;

// The next bytes to write, parts from first on, cut off after kLargestWrite bytes.
int NextPiece(const std::array<iovec, 2>& parts, std::size_t first, std::array<iovec, 2>& piece)
{
    std::size_t room = kLargestWrite;
    int count = 0;
    for (std::size_t i = first; i < parts.size() && room > 0; ++i) {
        piece[static_cast<std::size_t>(count)] = {parts[i].iov_base, std::min(parts[i].iov_len, room)};
        room -= piece[static_cast<std::size_t>(count++)].iov_len;
    }
    return count;
}

void WriteAll(const TemporaryFile& file, std::array<iovec, 2> parts)
{
    std::size_t first = 0;
    while (first < parts.size()) {
        if (parts[first].iov_len == 0) {
            ++first;
            continue;
        }
        std::array<iovec, 2> piece{};
        ssize_t written = ::writev(file.fd(), piece.data(), NextPiece(parts, first, piece));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) FailToWrite(file.Target(), LastError());
        // A write that takes nothing would be asked again for ever; the system names no reason.
        if (written == 0) FailToWrite(file.Target(), std::make_error_code(std::errc::io_error));
        for (; first < parts.size() && static_cast<std::size_t>(written) >= parts[first].iov_len; ++first)
            written -= static_cast<ssize_t>(parts[first].iov_len);
        if (first < parts.size()) {
            parts[first].iov_base = static_cast<std::uint8_t*>(parts[first].iov_base) + written;
            parts[first].iov_len -= static_cast<std::size_t>(written);
        }
    }
}

std::filesystem::path FullName(const std::string& fileName)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(fileName, error).lexically_normal();
    if (fileName.empty()) FailToCreate(fileName, std::make_error_code(std::errc::no_such_file_or_directory));
    if (error) FailToCreate(fileName, error);
    if (!full.has_filename()) FailToCreate(full, std::make_error_code(std::errc::is_a_directory));
    return full;
}

}  // namespace

namespace dib {

BmpFileError::BmpFileError(Stage stage, std::string path, std::error_code cause)
    : std::system_error(cause, (stage == Stage::Create ? "cannot create " : "cannot write ") + path),
      stage_(stage),
      path_(std::move(path))
{ }

BmpFileBeside::BmpFileBeside(BmpFileBeside&& other) noexcept
    : hidden_(std::exchange(other.hidden_, {})), target_(std::move(other.target_))
{ }

BmpFileBeside& BmpFileBeside::operator=(BmpFileBeside&& other) noexcept
{
    if (this != &other) {
        Remove();
        hidden_ = std::exchange(other.hidden_, {});
        target_ = std::move(other.target_);
    }
    return *this;
}

BmpFileBeside::~BmpFileBeside() { Remove(); }

void BmpFileBeside::MoveIntoPlace()
{
    if (::rename(hidden_.c_str(), target_.c_str()) != 0) {
        const std::error_code cause = LastError();
        Remove();
        FailToCreate(target_, cause);
    }
    hidden_.clear();
}

void BmpFileBeside::Remove() noexcept
{
    if (!hidden_.empty()) ::unlink(std::exchange(hidden_, {}).c_str());
}

void WriteBmpFile(const std::string& fileName, int width, int height, const std::uint8_t* pixels)
{
    WriteBmpFileBeside(fileName, width, height, pixels).MoveIntoPlace();
}

BmpFileBeside WriteBmpFileBeside(const std::string& fileName, int width, int height, const std::uint8_t* pixels)
{
    const std::filesystem::path target = FullName(fileName);
    CheckReplaceable(target);
    BmpHeaders headers = HeadersFor(width, height);
    TemporaryFile file(target);
    // writev takes its pieces as writable; nothing is written to them.
    auto* block = const_cast<std::uint8_t*>(pixels);
    WriteAll(file, {iovec{headers.data(), headers.size()}, iovec{block, pixels ? PixelBytes(width, height) : 0}});
    return file.Closed();
}

void WriteWholeFile(const std::string& fileName, const std::string& bytes)
{
    const std::filesystem::path target = FullName(fileName);
    CheckReplaceable(target);
    TemporaryFile file(target);
    // writev takes its pieces as writable; nothing is written to them.
    WriteAll(file, {iovec{const_cast<char*>(bytes.data()), bytes.size()}, iovec{nullptr, 0}});
    file.Closed().MoveIntoPlace();
}

}  // namespace dib

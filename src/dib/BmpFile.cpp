// BMP files out. A frame's 24-bit memory already is the file's pixel block, so a file is one
// 54-byte header and that block, handed to the system straight from the frame. It goes to a
// file beside the target first and takes the target's name only once it is complete: a failure
// part-way leaves the earlier file of that name untouched.
#include "BmpFile.h"

#include "BmpFormat.h"
#include "DibLayout.h"
#include "FileFaults.h"

#include <sys/uio.h>

#include <algorithm>
#include <array>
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

Expected<void> WriteAll(const dib::FileBeside& file, std::array<iovec, 2> parts)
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
        if (written < 0) return dib::CannotWrite(file.Target());
        // A write that takes nothing would be asked again for ever; the system names no reason.
        if (written == 0) return dib::CannotWrite(file.Target(), EIO);
        for (; first < parts.size() && static_cast<std::size_t>(written) >= parts[first].iov_len; ++first)
            written -= static_cast<ssize_t>(parts[first].iov_len);
        if (first < parts.size()) {
            parts[first].iov_base = static_cast<std::uint8_t*>(parts[first].iov_base) + written;
            parts[first].iov_len -= static_cast<std::size_t>(written);
        }
    }
    return {};
}

Expected<std::string> FullName(const std::string& fileName)
{
    if (fileName.empty()) return dib::CannotCreate(fileName, ENOENT);
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(fileName, error).lexically_normal();
    if (error) return dib::CannotCreate(fileName, error.value());
    if (!full.has_filename()) return dib::CannotCreate(full.string(), EISDIR);
    return full.string();
}

// The bytes in a file beside fileName, every one written.
Expected<dib::FileBeside> WrittenBeside(const std::string& fileName, const std::array<iovec, 2>& parts)
{
    Expected<std::string> full = FullName(fileName);
    if (!full) return std::move(full).error();
    Expected<dib::FileBeside> file = dib::FileBeside::Open(std::move(*full));
    if (!file) return file;
    if (Expected<void> written = WriteAll(*file, parts); !written) return std::move(written).error();
    if (Expected<void> closed = file->Written(); !closed) return std::move(closed).error();
    return file;
}

}  // namespace

namespace dib {

Expected<void> WriteBmpFile(const std::string& fileName, int width, int height, const std::uint8_t* pixels)
{
    Expected<FileBeside> file = WriteBmpFileBeside(fileName, width, height, pixels);
    if (!file) return std::move(file).error();
    return file->MoveIntoPlace();
}

Expected<FileBeside> WriteBmpFileBeside(const std::string& fileName, int width, int height, const std::uint8_t* pixels)
{
    BmpHeaders headers = HeadersFor(width, height);
    // writev takes its pieces as writable; nothing is written to them.
    auto* block = const_cast<std::uint8_t*>(pixels);
    return WrittenBeside(fileName,
                         {iovec{headers.data(), headers.size()}, iovec{block, pixels ? PixelBytes(width, height) : 0}});
}

Expected<void> WriteWholeFile(const std::string& fileName, const std::string& bytes)
{
    // writev takes its pieces as writable; nothing is written to them.
    Expected<FileBeside> file =
        WrittenBeside(fileName, {iovec{const_cast<char*>(bytes.data()), bytes.size()}, iovec{nullptr, 0}});
    if (!file) return std::move(file).error();
    return file->MoveIntoPlace();
}

}  // namespace dib

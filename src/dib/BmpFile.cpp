// BMP files out. A frame's 24-bit memory already is the file's pixel block, so a file is one
// 54-byte header and that block, handed to the system straight from the frame. It goes to a
// file beside the target first and takes the target's name only once it is complete: a failure
// part-way leaves the earlier file of that name untouched.
#include "BmpFile.h"

#include "BmpFormat.h"
#include "DibLayout.h"

#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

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

void WriteAll(const dib::FileBeside& file, std::array<iovec, 2> parts)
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
        if (written < 0) dib::FailToWrite(file.Target(), dib::LastError());
        // A write that takes nothing would be asked again for ever; the system names no reason.
        if (written == 0) dib::FailToWrite(file.Target(), std::make_error_code(std::errc::io_error));
        for (; first < parts.size() && static_cast<std::size_t>(written) >= parts[first].iov_len; ++first)
            written -= static_cast<ssize_t>(parts[first].iov_len);
        if (first < parts.size()) {
            parts[first].iov_base = static_cast<std::uint8_t*>(parts[first].iov_base) + written;
            parts[first].iov_len -= static_cast<std::size_t>(written);
        }
    }
}

std::string FullName(const std::string& fileName)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(fileName, error).lexically_normal();
    if (fileName.empty()) dib::FailToCreate(fileName, std::make_error_code(std::errc::no_such_file_or_directory));
    if (error) dib::FailToCreate(fileName, error);
    if (!full.has_filename()) dib::FailToCreate(full.string(), std::make_error_code(std::errc::is_a_directory));
    return full.string();
}

}  // namespace

namespace dib {

void WriteBmpFile(const std::string& fileName, int width, int height, const std::uint8_t* pixels)
{
    WriteBmpFileBeside(fileName, width, height, pixels).MoveIntoPlace();
}

FileBeside WriteBmpFileBeside(const std::string& fileName, int width, int height, const std::uint8_t* pixels)
{
    BmpHeaders headers = HeadersFor(width, height);
    FileBeside file(FullName(fileName));
    // writev takes its pieces as writable; nothing is written to them.
    auto* block = const_cast<std::uint8_t*>(pixels);
    WriteAll(file, {iovec{headers.data(), headers.size()}, iovec{block, pixels ? PixelBytes(width, height) : 0}});
    file.Written();
    return file;
}

void WriteWholeFile(const std::string& fileName, const std::string& bytes)
{
    FileBeside file(FullName(fileName));
    // writev takes its pieces as writable; nothing is written to them.
    WriteAll(file, {iovec{const_cast<char*>(bytes.data()), bytes.size()}, iovec{nullptr, 0}});
    file.Written();
    file.MoveIntoPlace();
}

}  // namespace dib

#pragma once
// The header list of an AVI file, read straight from its bytes. FFmpeg's demuxer does not
// publish the main header or the stream headers' own rate, scale and length, and the records
// of our layer must hold the file's values exactly as written.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace avifile {

// 'avih': the main AVI header.
struct MainHeader {
    std::uint32_t microSecPerFrame = 0;
    std::uint32_t maxBytesPerSec = 0;
    std::uint32_t paddingGranularity = 0;
    std::uint32_t flags = 0;
    std::uint32_t totalFrames = 0;
    std::uint32_t initialFrames = 0;
    std::uint32_t streams = 0;
    std::uint32_t suggestedBufferSize = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// 'strh' of one 'strl' list, with the stream's name from 'strn' when there is one.
struct StreamHeader {
    std::uint32_t type = 0;
    std::uint32_t handler = 0;
    std::uint32_t flags = 0;
    std::uint16_t priority = 0;
    std::uint16_t language = 0;
    std::uint32_t initialFrames = 0;
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::uint32_t suggestedBufferSize = 0;
    std::uint32_t quality = 0;
    std::uint32_t sampleSize = 0;
    std::int16_t frame[4] = {};  // left, top, right, bottom
    std::string name;
};

struct RiffHeader {
    MainHeader main;
    std::vector<StreamHeader> streams;  // in the order of the file's 'strl' lists
    // 'dmlh' of the LIST 'odml' that files past 1 GB carry: the frames of all their RIFF parts,
    // where the main header counts only the first part's.
    std::optional<std::uint32_t> extendedTotalFrames;
};

// How much of a file's start the header list must fit in; enough for any real file, and it
// keeps the read bounded whatever a damaged file claims.
constexpr std::size_t kRiffHeaderReadLimit = 1 << 20;

// Reads "RIFF" "AVI " and its 'hdrl' list. Nothing outside bytes is touched; a chunk that
// overruns its parent, a missing main header, a 'strl' without 'strh' or a 'dmlh' too short
// for its count gives nullopt.
std::optional<RiffHeader> ParseRiffHeader(std::span<const std::uint8_t> bytes);

}  // namespace avifile

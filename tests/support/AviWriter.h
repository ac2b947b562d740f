#pragma once
// A small AVI writer of the tests' own, for files with header values, empty chunks and damage
// that no encoder would write, and for files in the form of those past 1 GB without writing 1 GB.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Files.h"

namespace avitest {

constexpr std::uint32_t FourCC(const char (&name)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[3])) << 24;
}

struct StreamSpec {
    std::uint32_t type = FourCC("vids");
    std::uint32_t handler = 0;
    std::uint32_t scale = 1;
    std::uint32_t rate = 25;
    std::optional<std::uint32_t> length;  // the number of chunks unless given
    std::uint32_t sampleSize = 0;  // 0: each chunk one unit of the rate; else bytes a unit
    Bytes format;  // the 'strf' body
    std::vector<Bytes> chunks;  // one per frame; an empty one is a zero-length chunk
    std::string name;  // written as 'strn' when not empty
};

struct AviSpec {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The main header's count: unless given, the first stream's chunks (of the first RIFF part).
    std::optional<std::uint32_t> totalFrames;
    std::vector<StreamSpec> streams;
    bool index = true;  // an 'idx1' list after the data (of the first RIFF part)
    // When given, the file takes the form writers use past 1 GB, with this many frames a RIFF
    // part: 'AVIX' parts after the first, each 'movi' list ending in a standard index ('ix##')
    // a stream, a super index ('indx') in each stream list pointing at them, and an extended
    // header (LIST 'odml', 'dmlh') giving all the first stream's chunks.
    std::optional<std::size_t> framesPerPart = std::nullopt;
};

Bytes WriteAvi(const AviSpec& spec);

// 'strf' of a video stream: a BITMAPINFOHEADER.
Bytes BitmapFormat(int width, int height, int bitCount, std::uint32_t compression);

// An uncompressed 24-bit frame as a DIB pixel block: bottom-up rows, each filled to 4 bytes
// with zeros, pixels that differ between frames, rows and columns.
Bytes PatternFrame(int width, int height, int frame);

// An uncompressed 24-bit video stream of those frames (empty ones stay empty).
StreamSpec UncompressedVideo(int width, int height, std::vector<Bytes> frames);

// An 8 kHz 8-bit mono PCM stream of that many chunks of silence.
StreamSpec PcmAudio(int chunks);

// A file of one uncompressed video stream of that many pattern frames, at 25 frames a second.
AviSpec UncompressedFile(int width, int height, int frames);

// A copy of a file with a four-character code written over the bytes at that offset.
Bytes WithFourCC(Bytes file, std::size_t offset, const char (&code)[5]);

// A copy of an AVI file whose main header and first stream format both claim width x height,
// whatever its frames decode to.
Bytes WithClaimedFrameSize(Bytes file, std::uint32_t width, std::uint32_t height);

}  // namespace avitest

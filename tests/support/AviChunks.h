#pragma once
// AVI files of chunks no encoder writes, on the tests' own writer's headers: the chunks of a
// file the ffmpeg command wrote read back with their index flags, and a file written of chunks
// given one by one, each listed in its index with the flags given.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "AviWriter.h"

namespace avitest {

std::uint32_t Le32(const Bytes& bytes, std::size_t at);
void Put32(Bytes& out, std::uint32_t value);

struct RiffChunk {
    std::uint32_t id;
    std::uint32_t form;  // of a LIST; 0 otherwise
    std::size_t body;  // where its body starts (after the form of a LIST)
    std::size_t size;  // of the body so counted
};

// The chunks one after the other from begin to end.
std::vector<RiffChunk> ChunksBetween(const Bytes& file, std::size_t begin, std::size_t end);
std::optional<RiffChunk> Find(const std::vector<RiffChunk>& chunks, std::uint32_t id, std::uint32_t form = 0);

// A chunk of the 'movi' list and its 'idx1' entry's flags.
struct MoviChunk {
    std::uint32_t id;
    Bytes body;
    std::uint32_t flags;
};
constexpr std::uint32_t kKeyFrame = 0x10;  // AVIIF_KEYFRAME
constexpr std::uint32_t kNoTime = 0x100;  // AVIIF_NO_TIME: a chunk that shows nothing itself

// A file of one video stream of this format ('strf' body) and handler, with the headers the
// writer makes and these chunks in its 'movi' list, each listed in 'idx1' with its flags. The
// writer lists every chunk as a key frame and writes only frames; an H.264 stream needs its own
// flags, a palette its own chunks. A second stream, where given, has its header from it and its
// chunks among these, its own ids ('01wb').
Bytes AviOfChunks(int width, int height, const Bytes& format, std::uint32_t handler,
                  const std::vector<MoviChunk>& chunks, const std::optional<StreamSpec>& second = std::nullopt);

// The first stream's 'strf' body and its chunks in 'movi' order, with their 'idx1' flags, of an
// AVI the ffmpeg command wrote.
struct AviStream {
    Bytes format;
    std::vector<MoviChunk> chunks;
};
AviStream ReadAviStream(const Bytes& file);

}  // namespace avitest

#include "RiffHeader.h"

#include <algorithm>

namespace avifile {
namespace {

constexpr std::uint32_t Tag(const char (&name)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[3])) << 24;
}

using Bytes = std::span<const std::uint8_t>;

// Callers check the length first; every read below stays inside its span.
std::uint32_t U32(Bytes bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
std::uint16_t U16(Bytes bytes, std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); }

struct Chunk {
    std::uint32_t id;
    Bytes body;
};

// The chunks of one list body, one after another. A chunk whose size runs past the end of its
// parent marks the list as damaged; a few stray bytes after the last chunk are ignored.
class ChunkWalker {
public:
    explicit ChunkWalker(Bytes body) : rest_(body) { }

    std::optional<Chunk> Next()
    {
        if (rest_.size() < 8) return std::nullopt;
        const std::uint32_t id = U32(rest_, 0);
        const std::uint32_t size = U32(rest_, 4);
        if (size > rest_.size() - 8) {
            damaged_ = true;
            return std::nullopt;
        }
        Chunk chunk{id, rest_.subspan(8, size)};
        // Chunks start on even offsets; the pad byte of the last one may be missing.
        rest_ = rest_.subspan(std::min<std::size_t>(rest_.size(), 8 + std::size_t{size} + (size & 1)));
        return chunk;
    }

    bool Damaged() const { return damaged_; }

private:
    Bytes rest_;
    bool damaged_ = false;
};

// A 'LIST' chunk's form type; its chunks follow the form in its body.
std::optional<std::uint32_t> ListForm(const Chunk& chunk)
{
    if (chunk.id != Tag("LIST") || chunk.body.size() < 4) return std::nullopt;
    return U32(chunk.body, 0);
}

std::optional<MainHeader> ReadMainHeader(Bytes body)
{
    if (body.size() < 40) return std::nullopt;
    MainHeader main;
    main.microSecPerFrame = U32(body, 0);
    main.maxBytesPerSec = U32(body, 4);
    main.paddingGranularity = U32(body, 8);
    main.flags = U32(body, 12);
    main.totalFrames = U32(body, 16);
    main.initialFrames = U32(body, 20);
    main.streams = U32(body, 24);
    main.suggestedBufferSize = U32(body, 28);
    main.width = U32(body, 32);
    main.height = U32(body, 36);
    return main;
}

// Old writers end the stream header before the frame rectangle, at 48 bytes.
bool ReadStreamHeader(Bytes body, StreamHeader& stream)
{
    if (body.size() < 48) return false;
    stream.type = U32(body, 0);
    stream.handler = U32(body, 4);
    stream.flags = U32(body, 8);
    stream.priority = U16(body, 12);
    stream.language = U16(body, 14);
    stream.initialFrames = U32(body, 16);
    stream.scale = U32(body, 20);
    stream.rate = U32(body, 24);
    stream.start = U32(body, 28);
    stream.length = U32(body, 32);
    stream.suggestedBufferSize = U32(body, 36);
    stream.quality = U32(body, 40);
    stream.sampleSize = U32(body, 44);
    if (body.size() >= 56)
        for (std::size_t i = 0; i < 4; ++i) stream.frame[i] = static_cast<std::int16_t>(U16(body, 48 + 2 * i));
    return true;
}

// The name ends at its first NUL or at the chunk's end, and fits the record's 63 characters.
std::string ReadName(Bytes body)
{
    const auto end = std::find(body.begin(), body.end(), std::uint8_t{0});
    const auto length = std::min<std::size_t>(static_cast<std::size_t>(end - body.begin()), 63);
    return std::string(reinterpret_cast<const char*>(body.data()), length);
}

std::optional<StreamHeader> ReadStreamList(Bytes body)
{
    StreamHeader stream;
    bool haveHeader = false;
    ChunkWalker walker(body);
    while (const auto chunk = walker.Next()) {
        if (chunk->id == Tag("strh")) {
            if (!ReadStreamHeader(chunk->body, stream)) return std::nullopt;
            haveHeader = true;
        } else if (chunk->id == Tag("strn")) {
            stream.name = ReadName(chunk->body);
        }
    }
    if (walker.Damaged() || !haveHeader) return std::nullopt;
    return stream;
}

// Of the extended header only its first value, the count of frames, is wanted.
bool ReadExtendedHeaderList(Bytes body, std::optional<std::uint32_t>& totalFrames)
{
    ChunkWalker walker(body);
    while (const auto chunk = walker.Next()) {
        if (chunk->id != Tag("dmlh")) continue;
        if (chunk->body.size() < 4) return false;
        totalFrames = U32(chunk->body, 0);
    }
    return !walker.Damaged();
}

std::optional<RiffHeader> ReadHeaderList(Bytes body)
{
    std::optional<MainHeader> main;
    std::vector<StreamHeader> streams;
    std::optional<std::uint32_t> extendedTotalFrames;
    ChunkWalker walker(body);
    while (const auto chunk = walker.Next()) {
        if (chunk->id == Tag("avih")) {
            main = ReadMainHeader(chunk->body);
            if (!main) return std::nullopt;
        } else if (ListForm(*chunk) == Tag("strl")) {
            auto stream = ReadStreamList(chunk->body.subspan(4));
            if (!stream) return std::nullopt;
            streams.push_back(std::move(*stream));
        } else if (ListForm(*chunk) == Tag("odml")) {
            if (!ReadExtendedHeaderList(chunk->body.subspan(4), extendedTotalFrames)) return std::nullopt;
        }
    }
    if (walker.Damaged() || !main) return std::nullopt;
    return RiffHeader{*main, std::move(streams), extendedTotalFrames};
}

}  // namespace

std::optional<RiffHeader> ParseRiffHeader(Bytes bytes)
{
    if (bytes.size() < 12 || U32(bytes, 0) != Tag("RIFF") || U32(bytes, 8) != Tag("AVI ")) return std::nullopt;
    // Only the file's start is at hand, so the RIFF chunk may well run past it.
    const std::size_t riffEnd = std::min<std::size_t>(bytes.size(), std::size_t{8} + U32(bytes, 4));
    if (riffEnd < 12) return std::nullopt;
    ChunkWalker walker(bytes.subspan(12, riffEnd - 12));
    while (const auto chunk = walker.Next())
        if (ListForm(*chunk) == Tag("hdrl")) return ReadHeaderList(chunk->body.subspan(4));
    return std::nullopt;
}

}  // namespace avifile

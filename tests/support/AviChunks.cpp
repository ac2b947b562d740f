/*
 * Builds AVI files from single chunks and takes such files apart again, all in memory. For
 * building, the tests' writer supplies the headers and an empty 'movi' list; that list is cut off
 * and replaced by one holding the caller's chunks, followed by an 'idx1' with their flags, and the
 * sizes are patched last. Reading walks down the nested lists by splitting a byte range into
 * chunks and picking one by id and form, then pairs the video chunks with their index flags.
 */
#include "AviChunks.h"

#include <cstring>
#include <stdexcept>

namespace avitest {

// Gives 0 when fewer than four bytes remain at this offset, so a header cut short reads as zeros.
std::uint32_t Le32(const Bytes& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}
void Put32(Bytes& out, std::uint32_t value)
{
    // Lowest byte first: 0x10 is written as 10 00 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<RiffChunk> ChunksBetween(const Bytes& file, std::size_t begin, std::size_t end)
{
    std::vector<RiffChunk> chunks;
    for (std::size_t at = begin; at + 8 <= end;) {
        const std::uint32_t id = Le32(file, at), size = Le32(file, at + 4);
        // A LIST's size counts its four form bytes, so the body starts 12 bytes in and is 4
        // shorter. A LIST too small to hold a form is kept as a plain chunk, which stops size - 4
        // from wrapping around.
        if (id == FourCC("LIST") && size >= 4)
            chunks.push_back({id, Le32(file, at + 8), at + 12, size - 4});
        else
            chunks.push_back({id, 0, at + 8, size});
        // Chunks start at even offsets: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return chunks;
}

std::optional<RiffChunk> Find(const std::vector<RiffChunk>& chunks, std::uint32_t id, std::uint32_t form)
{
    // The first match wins, and it is returned as a copy, so the list searched may be a temporary.
    for (const RiffChunk& chunk : chunks)
        if (chunk.id == id && chunk.form == form) return chunk;
    return std::nullopt;
}

Bytes AviOfChunks(int width, int height, const Bytes& format, std::uint32_t handler,
                  const std::vector<MoviChunk>& chunks, const std::optional<StreamSpec>& second)
{
    // The first stream's chunks are those whose ids start with its number, 00.
    const auto ofTheFirst = [](const MoviChunk& chunk) { return (chunk.id & 0xFFFF) == (FourCC("00xx") & 0xFFFF); };
    std::uint32_t frames = 0;
    // Of 00dc, 01wb and a 00pc flagged kNoTime, only the first counts, giving one frame.
    for (const MoviChunk& chunk : chunks) frames += (chunk.flags & kNoTime) || !ofTheFirst(chunk) ? 0 : 1;
    auto layout = UncompressedFile(width, height, 0);
    if (second) {
        layout.streams.push_back(*second);
        // The second stream's chunks come in through the chunks argument; any left here would be
        // written too, and the file would no longer end in an empty list.
        layout.streams.back().chunks.clear();
    }
    layout.totalFrames = frames;
    layout.streams.at(0).length = frames;
    layout.streams.at(0).format = format;
    layout.streams.at(0).handler = handler;
    // An index from the writer would follow the 'movi' list and describe none of the chunks added
    // below.
    layout.index = false;
    Bytes file = WriteAvi(layout);
    // Without chunks the writer ends the file in an empty 'movi' list, which goes for ours.
    const Bytes emptyMovi{'L', 'I', 'S', 'T', 4, 0, 0, 0, 'm', 'o', 'v', 'i'};
    if (file.size() < emptyMovi.size() || !std::equal(emptyMovi.begin(), emptyMovi.end(), file.end() - 12))
        throw std::runtime_error("the AVI writer's file no longer ends in an empty 'movi' list");
    file.resize(file.size() - emptyMovi.size());

    const std::size_t list = file.size();
    Put32(file, FourCC("LIST"));
    // A placeholder, overwritten once the chunks are in and the length is known.
    Put32(file, 0);
    Put32(file, FourCC("movi"));
    Bytes idx1;
    for (const MoviChunk& chunk : chunks) {
        Put32(idx1, chunk.id);
        Put32(idx1, chunk.flags);
        // Offsets count from the 'movi' form, so the first chunk is at 4, and one after a 5-byte
        // body at 4 + 8 + 5 + 1 = 18. This must be taken before the chunk itself is appended.
        Put32(idx1, static_cast<std::uint32_t>(file.size() - (list + 8)));
        Put32(idx1, static_cast<std::uint32_t>(chunk.body.size()));
        Put32(file, chunk.id);
        Put32(file, static_cast<std::uint32_t>(chunk.body.size()));
        file.insert(file.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2) file.push_back(0);
    }
    // Measured before 'idx1' is appended, because the index stands beside the list, not in it.
    const auto listSize = static_cast<std::uint32_t>(file.size() - list - 8);
    std::memcpy(file.data() + list + 4, &listSize, 4);
    Put32(file, FourCC("idx1"));
    Put32(file, static_cast<std::uint32_t>(idx1.size()));
    file.insert(file.end(), idx1.begin(), idx1.end());
    // The size the writer stored covered only its own, shorter file.
    const auto riffSize = static_cast<std::uint32_t>(file.size() - 8);
    std::memcpy(file.data() + 4, &riffSize, 4);
    return file;
}

AviStream ReadAviStream(const Bytes& file)
{
    // The first 12 bytes are the RIFF id, its size and its form.
    const std::vector<RiffChunk> top = ChunksBetween(file, 12, file.size());
    const auto hdrl = Find(top, FourCC("LIST"), FourCC("hdrl"));
    const auto movi = Find(top, FourCC("LIST"), FourCC("movi"));
    const auto idx1 = Find(top, FourCC("idx1"));
    if (!hdrl || !movi || !idx1) throw std::runtime_error("not an AVI file with an index");
    const auto strl = Find(ChunksBetween(file, hdrl->body, hdrl->body + hdrl->size), FourCC("LIST"), FourCC("strl"));
    if (!strl) throw std::runtime_error("an AVI file without a stream");
    const auto strf = Find(ChunksBetween(file, strl->body, strl->body + strl->size), FourCC("strf"));
    if (!strf) throw std::runtime_error("an AVI stream without a format");

    AviStream stream;
    stream.format.assign(file.begin() + static_cast<std::ptrdiff_t>(strf->body),
                         file.begin() + static_cast<std::ptrdiff_t>(strf->body + strf->size));
    std::vector<std::uint32_t> flags;
    // Entries are 16 bytes, id first and flags next. Keeping only 00dc entries lets the nth flag
    // go with the nth 00dc chunk even when sound lies between; a chunk beyond the index gets 0.
    for (std::size_t entry = idx1->body; entry + 16 <= idx1->body + idx1->size; entry += 16)
        if (Le32(file, entry) == FourCC("00dc")) flags.push_back(Le32(file, entry + 4));
    for (const RiffChunk& chunk : ChunksBetween(file, movi->body, movi->body + movi->size))
        if (chunk.id == FourCC("00dc")) {
            const std::size_t n = stream.chunks.size();
            stream.chunks.push_back({chunk.id,
                                     Bytes(file.begin() + static_cast<std::ptrdiff_t>(chunk.body),
                                           file.begin() + static_cast<std::ptrdiff_t>(chunk.body + chunk.size)),
                                     n < flags.size() ? flags[n] : 0});
        }
    return stream;
}

}  // namespace avitest

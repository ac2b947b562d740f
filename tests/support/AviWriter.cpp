#include "AviWriter.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace avitest {
namespace {

void Put32(Bytes& out, std::uint32_t value)
{
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    out.insert(out.end(), std::begin(bytes), std::end(bytes));
}
void Put16(Bytes& out, std::uint16_t value)
{
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    out.insert(out.end(), std::begin(bytes), std::end(bytes));
}
void Put64(Bytes& out, std::uint64_t value)
{
    Put32(out, static_cast<std::uint32_t>(value));
    Put32(out, static_cast<std::uint32_t>(value >> 32));
}
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes Chunk(std::uint32_t id, const Bytes& body)
{
    Bytes out;
    Put32(out, id);
    Put32(out, static_cast<std::uint32_t>(body.size()));
    Append(out, body);
    if (body.size() % 2) out.push_back(0);
    return out;
}

Bytes List(std::uint32_t form, const Bytes& body)
{
    Bytes inner;
    Put32(inner, form);
    Append(inner, body);
    return Chunk(FourCC("LIST"), inner);
}

// Starts a chunk whose size is only known once its body is written; EndChunk writes it.
std::size_t BeginChunk(Bytes& file, std::uint32_t id, std::uint32_t form)
{
    const std::size_t at = file.size();
    Put32(file, id);
    Put32(file, 0);
    Put32(file, form);
    return at;
}
void EndChunk(Bytes& file, std::size_t at)
{
    const auto size = static_cast<std::uint32_t>(file.size() - at - 8);
    for (std::size_t i = 0; i < 4; ++i) file[at + 4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
}

std::uint32_t ChunkId(std::size_t stream, const StreamSpec& spec)
{
    char name[5];
    const char* kind = spec.type == FourCC("auds") ? "wb" : spec.handler == 0 ? "db" : "dc";
    std::snprintf(name, sizeof name, "%02zu%s", stream % 100, kind);
    return FourCC(name);
}

std::uint32_t StandardIndexId(std::size_t stream)
{
    char name[5];
    std::snprintf(name, sizeof name, "ix%02zu", stream % 100);
    return FourCC(name);
}

// The frames one RIFF part holds, of every stream.
struct Part {
    std::size_t first, end;
};

std::vector<Part> Parts(const AviSpec& spec)
{
    std::size_t frames = 0;
    for (const StreamSpec& stream : spec.streams) frames = std::max(frames, stream.chunks.size());
    const std::size_t step = std::max<std::size_t>(1, spec.framesPerPart.value_or(frames));
    std::vector<Part> parts{{0, std::min(step, frames)}};
    while (parts.back().end < frames) parts.push_back({parts.back().end, std::min(parts.back().end + step, frames)});
    return parts;
}

std::size_t ChunksIn(const StreamSpec& stream, const Part& part)
{
    return std::clamp(stream.chunks.size(), part.first, part.end) - part.first;
}

// Where one stream's standard index of one part lies, as its super index entry gives it.
struct IndexPlace {
    std::uint64_t offset = 0;  // of the 'ix##' chunk in the file
    std::uint32_t size = 0;  // with its chunk header
    std::uint32_t chunks = 0;
};
using SuperIndices = std::vector<std::vector<IndexPlace>>;  // stream by stream, part by part

Bytes MainHeader(const AviSpec& spec, const Part& firstPart)
{
    Bytes avih;
    const std::uint32_t frames = spec.totalFrames.value_or(
        spec.streams.empty() ? 0 : static_cast<std::uint32_t>(ChunksIn(spec.streams[0], firstPart)));
    for (std::uint32_t value :
         {40000u, 0u, 0u, 0x10u /* has index */, frames, 0u, static_cast<std::uint32_t>(spec.streams.size()), 0u,
          spec.width, spec.height, 0u, 0u, 0u, 0u})
        Put32(avih, value);
    return Chunk(FourCC("avih"), avih);
}

Bytes SuperIndex(std::uint32_t chunkId, const std::vector<IndexPlace>& places)
{
    Bytes indx;
    Put16(indx, 4);  // longs an entry
    indx.push_back(0);  // sub-type
    indx.push_back(0);  // an index of indexes
    Put32(indx, static_cast<std::uint32_t>(places.size()));
    Put32(indx, chunkId);
    for (int i = 0; i < 3; ++i) Put32(indx, 0);
    for (const IndexPlace& place : places) {
        Put64(indx, place.offset);
        Put32(indx, place.size);
        Put32(indx, place.chunks);
    }
    return Chunk(FourCC("indx"), indx);
}

// Entries are (offset of the chunk's data from base, size) pairs, already written out.
Bytes StandardIndex(std::size_t stream, std::uint32_t chunkId, std::uint64_t base, const Bytes& entries)
{
    Bytes ix;
    Put16(ix, 2);  // longs an entry
    ix.push_back(0);  // sub-type
    ix.push_back(1);  // an index of chunks
    Put32(ix, static_cast<std::uint32_t>(entries.size() / 8));
    Put32(ix, chunkId);
    Put64(ix, base);
    Put32(ix, 0);
    Append(ix, entries);
    return Chunk(StandardIndexId(stream), ix);
}

Bytes StreamList(const AviSpec& spec, std::size_t index, const std::vector<IndexPlace>& superIndex)
{
    const StreamSpec& stream = spec.streams[index];
    Bytes strh;
    Put32(strh, stream.type);
    Put32(strh, stream.handler);
    Put32(strh, 0);  // flags
    Put16(strh, 0);  // priority
    Put16(strh, 0);  // language
    Put32(strh, 0);  // initial frames
    Put32(strh, stream.scale);
    Put32(strh, stream.rate);
    Put32(strh, 0);  // start
    Put32(strh, stream.length.value_or(static_cast<std::uint32_t>(stream.chunks.size())));
    Put32(strh, 0);  // suggested buffer size
    Put32(strh, 0xFFFFFFFFu);  // quality
    Put32(strh, stream.sampleSize);
    for (int i = 0; i < 4; ++i) Put16(strh, 0);
    Bytes body = Chunk(FourCC("strh"), strh);
    Append(body, Chunk(FourCC("strf"), stream.format));
    if (spec.framesPerPart) Append(body, SuperIndex(ChunkId(index, stream), superIndex));
    if (!stream.name.empty()) Append(body, Chunk(FourCC("strn"), Bytes(stream.name.begin(), stream.name.end() + 1)));
    return List(FourCC("strl"), body);
}

// Of the extended header's values only the first, the count of frames, means anything to a
// reader; the rest stay 0, as ffmpeg leaves them.
Bytes ExtendedHeader(const AviSpec& spec)
{
    Bytes dmlh;
    Put32(dmlh, spec.streams.empty() ? 0 : static_cast<std::uint32_t>(spec.streams[0].chunks.size()));
    dmlh.resize(248, 0);
    return List(FourCC("odml"), Chunk(FourCC("dmlh"), dmlh));
}

Bytes HeaderList(const AviSpec& spec, const Part& firstPart, const SuperIndices& superIndices)
{
    Bytes hdrl = MainHeader(spec, firstPart);
    for (std::size_t s = 0; s < spec.streams.size(); ++s) Append(hdrl, StreamList(spec, s, superIndices[s]));
    if (spec.framesPerPart) Append(hdrl, ExtendedHeader(spec));
    return List(FourCC("hdrl"), hdrl);
}

// Appends one part's 'movi' list, its chunks interleaved frame by frame, closed by a standard
// index a stream in an extended file. Gives the part's 'idx1' entries, which count offsets from
// the 'movi' form type, and notes where the standard indexes landed.
Bytes AppendMovi(Bytes& file, const AviSpec& spec, const Part& part, std::size_t partIndex, SuperIndices& superIndices)
{
    const std::size_t list = BeginChunk(file, FourCC("LIST"), FourCC("movi"));
    const std::size_t form = list + 8;
    Bytes idx1;
    std::vector<Bytes> standardEntries(spec.streams.size());
    for (std::size_t frame = part.first; frame < part.end; ++frame)
        for (std::size_t s = 0; s < spec.streams.size(); ++s) {
            const StreamSpec& stream = spec.streams[s];
            if (frame >= stream.chunks.size()) continue;
            const auto size = static_cast<std::uint32_t>(stream.chunks[frame].size());
            Put32(idx1, ChunkId(s, stream));
            Put32(idx1, 0x10);  // key frame
            Put32(idx1, static_cast<std::uint32_t>(file.size() - form));
            Put32(idx1, size);
            Put32(standardEntries[s], static_cast<std::uint32_t>(file.size() + 8 - form));
            Put32(standardEntries[s], size);  // the top bit clear: a key frame
            Append(file, Chunk(ChunkId(s, stream), stream.chunks[frame]));
        }
    if (spec.framesPerPart)
        for (std::size_t s = 0; s < spec.streams.size(); ++s) {
            const Bytes ix = StandardIndex(s, ChunkId(s, spec.streams[s]), form, standardEntries[s]);
            superIndices[s][partIndex] = {file.size(), static_cast<std::uint32_t>(ix.size()),
                                          static_cast<std::uint32_t>(ChunksIn(spec.streams[s], part))};
            Append(file, ix);
        }
    EndChunk(file, list);
    return idx1;
}

}  // namespace

// The first RIFF part holds the header list, the first 'movi' list and 'idx1'; each further
// part, a 'movi' list only.
Bytes WriteAvi(const AviSpec& spec)
{
    const std::vector<Part> parts = Parts(spec);
    SuperIndices superIndices(spec.streams.size(), std::vector<IndexPlace>(spec.framesPerPart ? parts.size() : 0));
    Bytes file;
    std::size_t riff = BeginChunk(file, FourCC("RIFF"), FourCC("AVI "));
    // The super indexes point past the header list, whose size does not depend on what they say:
    // it is written with them empty, and again once the parts are in place.
    const std::size_t headerAt = file.size();
    Append(file, HeaderList(spec, parts[0], superIndices));
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) {
            EndChunk(file, riff);
            riff = BeginChunk(file, FourCC("RIFF"), FourCC("AVIX"));
        }
        const Bytes idx1 = AppendMovi(file, spec, parts[k], k, superIndices);
        if (k == 0 && spec.index) Append(file, Chunk(FourCC("idx1"), idx1));
    }
    EndChunk(file, riff);
    const Bytes header = HeaderList(spec, parts[0], superIndices);
    std::copy(header.begin(), header.end(), file.begin() + static_cast<std::ptrdiff_t>(headerAt));
    return file;
}

Bytes BitmapFormat(int width, int height, int bitCount, std::uint32_t compression)
{
    Bytes out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(bitCount));
    Put32(out, compression);
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * bitCount / 8 + 3) / 4 * 4;
    Put32(out, stride * static_cast<std::uint32_t>(height));
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    return out;
}

Bytes PatternFrame(int width, int height, int frame)
{
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    Bytes pixels(stride * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = &pixels[static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x) * 3];
            pixel[0] = static_cast<std::uint8_t>(x * 7 + frame * 31);
            pixel[1] = static_cast<std::uint8_t>(row * 5 + frame * 17);
            pixel[2] = static_cast<std::uint8_t>(x + row + frame * 53);
        }
    return pixels;
}

StreamSpec UncompressedVideo(int width, int height, std::vector<Bytes> frames)
{
    StreamSpec stream;
    stream.format = BitmapFormat(width, height, 24, 0);
    stream.chunks = std::move(frames);
    return stream;
}

StreamSpec PcmAudio(int chunks)
{
    StreamSpec stream;
    stream.type = FourCC("auds");
    stream.rate = 8000;
    stream.format = {1, 0, 1, 0};  // PCM, one channel
    Put32(stream.format, 8000);  // samples a second
    Put32(stream.format, 8000);  // bytes a second
    Put16(stream.format, 1);  // block align
    Put16(stream.format, 8);  // bits a sample
    Put16(stream.format, 0);
    stream.chunks.assign(static_cast<std::size_t>(chunks), Bytes(320, 0x80));
    return stream;
}

AviSpec UncompressedFile(int width, int height, int frames)
{
    std::vector<Bytes> chunks;
    for (int i = 0; i < frames; ++i) chunks.push_back(PatternFrame(width, height, i));
    AviSpec spec;
    spec.width = static_cast<std::uint32_t>(width);
    spec.height = static_cast<std::uint32_t>(height);
    spec.streams.push_back(UncompressedVideo(width, height, std::move(chunks)));
    return spec;
}

Bytes WithFourCC(Bytes file, std::size_t offset, const char (&code)[5])
{
    for (std::size_t i = 0; i < 4; ++i) file.at(offset + i) = static_cast<std::uint8_t>(code[i]);
    return file;
}

Bytes WithClaimedFrameSize(Bytes file, std::uint32_t width, std::uint32_t height)
{
    // The width and height lie 32 bytes into the body of 'avih', 4 into that of 'strf' (a
    // BITMAPINFOHEADER).
    for (const auto& [chunk, offset] : {std::pair{"avih", 32}, std::pair{"strf", 4}}) {
        const auto at = std::search(file.begin(), file.end(), chunk, chunk + 4);
        if (at == file.end()) throw std::runtime_error(std::string("no ") + chunk + " in the file");
        const auto size = static_cast<std::size_t>(at - file.begin()) + 8 + offset;
        for (int i = 0; i < 4; ++i) {
            file.at(size + i) = static_cast<std::uint8_t>(width >> (8 * i));
            file.at(size + 4 + i) = static_cast<std::uint8_t>(height >> (8 * i));
        }
    }
    return file;
}

}  // namespace avitest

/*
 * Builds AVI files in memory, so that tests know each byte a reader is given. A spec goes through
 * nested builders: small helpers append little-endian numbers to a byte vector, chunks and lists
 * wrap finished bodies, and WriteAvi joins headers, frame data and the optional index into one
 * RIFF chunk. Each body is complete before it is wrapped, because its size is written ahead of it.
 * The remaining functions make specs, formats and pixel patterns to feed in, or patch a finished
 * file.
 */
#include "AviWriter.h"

#include <algorithm>
#include <cstdio>

namespace avitest {
namespace {

void Put32(Bytes& out, std::uint32_t value) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    out.insert(out.end(), std::begin(bytes), std::end(bytes));
}
void Put16(Bytes& out, std::uint16_t value) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    out.insert(out.end(), std::begin(bytes), std::end(bytes));
}
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// The size field leaves out the fill byte that keeps the next chunk on an even offset: a 5-byte
// body is stored with size 5 but takes 8 + 5 + 1 = 14 bytes.
Bytes Chunk(std::uint32_t id, const Bytes& body) {
    Bytes out;
    Put32(out, id);
    Put32(out, static_cast<std::uint32_t>(body.size()));
    Append(out, body);
    if (body.size() % 2) out.push_back(0);
    return out;
}

// The form type is part of the body, so the list's size counts its 4 bytes too.
Bytes List(std::uint32_t form, const Bytes& body) {
    Bytes inner;
    Put32(inner, form);
    Append(inner, body);
    return Chunk(FourCC("LIST"), inner);
}

// Two digits of stream number, then the kind: stream 0 gives "00db" with a zero handler, "00dc"
// with another, "00wb" for audio. The remainder keeps the name within its five chars.
std::uint32_t ChunkId(std::size_t stream, const StreamSpec& spec) {
    char name[5];
    const char* kind = spec.type == FourCC("auds") ? "wb" : spec.handler == 0 ? "db" : "dc";
    std::snprintf(name, sizeof name, "%02zu%s", stream % 100, kind);
    return FourCC(name);
}

Bytes MainHeader(const AviSpec& spec) {
    Bytes avih;
    // An explicit total wins even when it disagrees with the chunks, which lets a test claim
    // frames that are not there.
    const std::uint32_t frames =
        spec.totalFrames.value_or(spec.streams.empty() ? 0 : static_cast<std::uint32_t>(spec.streams[0].chunks.size()));
    for (std::uint32_t value : {40000u, 0u, 0u, 0x10u /* has index */, frames, 0u,
                                static_cast<std::uint32_t>(spec.streams.size()), 0u, spec.width, spec.height, 0u, 0u,
                                0u, 0u})
        Put32(avih, value);
    return Chunk(FourCC("avih"), avih);
}

Bytes StreamList(const StreamSpec& stream) {
    Bytes strh;
    Put32(strh, stream.type);
    Put32(strh, stream.handler);
    Put32(strh, 0);                                      // flags
    Put16(strh, 0);                                      // priority
    Put16(strh, 0);                                      // language
    Put32(strh, 0);                                      // initial frames
    Put32(strh, stream.scale);
    Put32(strh, stream.rate);
    Put32(strh, 0);  // start
    Put32(strh, stream.length.value_or(static_cast<std::uint32_t>(stream.chunks.size())));
    Put32(strh, 0);            // suggested buffer size
    Put32(strh, 0xFFFFFFFFu);  // quality
    Put32(strh, 0);            // sample size
    // The frame rectangle, four 16-bit zeros, which brings strh to 56 bytes.
    for (int i = 0; i < 4; ++i) Put16(strh, 0);
    Bytes body = Chunk(FourCC("strh"), strh);
    Append(body, Chunk(FourCC("strf"), stream.format));
    if (!stream.name.empty()) Append(body, Chunk(FourCC("strn"), Bytes(stream.name.begin(), stream.name.end() + 1)));
    return List(FourCC("strl"), body);
}

}  // namespace

Bytes WriteAvi(const AviSpec& spec) {
    Bytes hdrl = MainHeader(spec);
    for (const StreamSpec& stream : spec.streams) Append(hdrl, StreamList(stream));

    // Chunks interleave frame by frame; the index counts offsets from the 'movi' form type.
    Bytes movi, idx1;
    std::size_t longest = 0;
    for (const StreamSpec& stream : spec.streams) longest = std::max(longest, stream.chunks.size());
    for (std::size_t frame = 0; frame < longest; ++frame)
        for (std::size_t s = 0; s < spec.streams.size(); ++s) {
            const StreamSpec& stream = spec.streams[s];
            // A shorter stream just drops out of the later rounds. An empty chunk is still written
            // and indexed with size 0, so it keeps its frame position.
            if (frame >= stream.chunks.size()) continue;
            Put32(idx1, ChunkId(s, stream));
            Put32(idx1, 0x10);  // key frame
            // Taken before the chunk is appended, so it points at the chunk's header. With 96-byte
            // frames in one stream the offsets run 4, 108, 212.
            Put32(idx1, static_cast<std::uint32_t>(4 + movi.size()));
            Put32(idx1, static_cast<std::uint32_t>(stream.chunks[frame].size()));
            Append(movi, Chunk(ChunkId(s, stream), stream.chunks[frame]));
        }

    Bytes body;
    Put32(body, FourCC("AVI "));
    Append(body, List(FourCC("hdrl"), hdrl));
    Append(body, List(FourCC("movi"), movi));
    if (spec.index) Append(body, Chunk(FourCC("idx1"), idx1));
    return Chunk(FourCC("RIFF"), body);
}

Bytes BitmapFormat(int width, int height, int bitCount, std::uint32_t compression) {
    Bytes out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(bitCount));
    Put32(out, compression);
    // Rows are filled up to a multiple of 4 bytes: 321 pixels at 24 bits take 963 bytes, stored as
    // 964. The image size is worked out this way whatever the compression.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * bitCount / 8 + 3) / 4 * 4;
    Put32(out, stride * static_cast<std::uint32_t>(height));
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    return out;
}

// Row fill stays zero, and the colour sums wrap at 256. The frame number shifts all three bytes,
// so pixel (0, 0) is 0, 0, 0 in frame 0 and 31, 17, 53 in frame 1.
Bytes PatternFrame(int width, int height, int frame) {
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

StreamSpec UncompressedVideo(int width, int height, std::vector<Bytes> frames) {
    StreamSpec stream;
    stream.format = BitmapFormat(width, height, 24, 0);
    stream.chunks = std::move(frames);
    return stream;
}

StreamSpec PcmAudio(int chunks) {
    StreamSpec stream;
    stream.type = FourCC("auds");
    stream.rate = 8000;
    stream.format = {1, 0, 1, 0};  // PCM, one channel
    Put32(stream.format, 8000);    // samples a second
    Put32(stream.format, 8000);    // bytes a second
    Put16(stream.format, 1);       // block align
    Put16(stream.format, 8);       // bits a sample
    Put16(stream.format, 0);
    // 320 bytes at 8000 a second last 40 ms; 0x80 is silence in unsigned 8-bit samples.
    stream.chunks.assign(static_cast<std::size_t>(chunks), Bytes(320, 0x80));
    return stream;
}

// Zero frames gives a valid format with no chunks, for callers that fill in their own.
AviSpec UncompressedFile(int width, int height, int frames) {
    std::vector<Bytes> chunks;
    for (int i = 0; i < frames; ++i) chunks.push_back(PatternFrame(width, height, i));
    AviSpec spec;
    spec.width = static_cast<std::uint32_t>(width);
    spec.height = static_cast<std::uint32_t>(height);
    spec.streams.push_back(UncompressedVideo(width, height, std::move(chunks)));
    return spec;
}

// Works on its own copy of the file and leaves out the code's closing NUL; at() throws if the four
// bytes would run past the end.
Bytes WithFourCC(Bytes file, std::size_t offset, const char (&code)[5]) {
    for (std::size_t i = 0; i < 4; ++i) file.at(offset + i) = static_cast<std::uint8_t>(code[i]);
    return file;
}

}  // namespace avitest

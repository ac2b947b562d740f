/*
 * Reads the video chunks of a small made AVI, passes them through a function that changes their
 * flags, order or bytes, and writes them out as a new file in the stream's own format. Each rework
 * takes a list by value and returns one, so one can wrap another, as WithSoundAhead does. The
 * sound's chunks come from the rework alone, while Reworked's flag supplies only the stream they
 * belong to, so the two go together.
 */
#include "AviStarts.h"

#include <algorithm>

#include "VideoFixtures.h"

namespace avitest::starts {

namespace {

const std::vector<MadeVideo>& Sources()
{
    static const std::vector<MadeVideo> sources{
        {"IntraOnly", kIntraOnly, TestSource(64, 48) + " -frames:v 25 -c:v mjpeg"},
        // Key frames every 12, pictures shown before the ones stored ahead of them.
        {"H264", kH264, TestSource(64, 48) + " -frames:v 40 -c:v libx264 -bf 2 -g 12"},
    };
    return sources;
}

StreamSpec Sound()
{
    // No chunks of its own; a sample size of 1 makes each byte, not each chunk, one unit of the
    // rate.
    StreamSpec sound = PcmAudio(0);
    sound.sampleSize = 1;
    return sound;
}

}  // namespace

Bytes Reworked(const char* source, const Rework& rework, bool sound)
{
    const AviStream stream =
        ReadAviStream(ReadFile(std::filesystem::path(MadeVideosFolder("AVI starts", Sources())) / source));
    return AviOfChunks(static_cast<int>(Le32(stream.format, 4)), static_cast<int>(Le32(stream.format, 8)),
                       stream.format, Le32(stream.format, 16), rework(stream.chunks),
                       sound ? std::make_optional(Sound()) : std::nullopt);
}

Rework KeyFlagsCleared(std::size_t count)
{
    return [count](std::vector<MoviChunk> chunks) {
        for (std::size_t i = 0; i < std::min(count, chunks.size()); ++i) chunks[i].flags &= ~kKeyFrame;
        return chunks;
    };
}

Rework EmptyFirstThenOneKey(std::size_t empty)
{
    return [empty](std::vector<MoviChunk> chunks) {
        for (std::size_t i = 1; i < chunks.size(); ++i) chunks[i].flags &= ~kKeyFrame;
        // The list needs at least one chunk, whose id the empty ones take. With 3 empty ones, the
        // first picture lands at index 3 with its own flag.
        std::vector<MoviChunk> reworked(empty, MoviChunk{chunks.front().id, {}, 0});
        reworked.insert(reworked.end(), chunks.begin(), chunks.end());
        return reworked;
    };
}

Rework WithSoundAhead(Rework rework)
{
    return [rework](std::vector<MoviChunk> chunks) {
        // 8000 bytes a second at 25 frames a second make 320 a frame, so the first chunk holds
        // 2560, or 320 ms.
        constexpr std::size_t kFrameOfSound = 320;
        const std::uint32_t sound = FourCC("01wb");
        std::vector<MoviChunk> interleaved{{sound, Bytes(8 * kFrameOfSound, 0x80), kKeyFrame}};
        for (MoviChunk& chunk : rework(std::move(chunks))) {
            interleaved.push_back(std::move(chunk));
            interleaved.push_back({sound, Bytes(kFrameOfSound, 0x80), kKeyFrame});
        }
        return interleaved;
    };
}

Rework Damaged(std::size_t count)
{
    return [count](std::vector<MoviChunk> chunks) {
        for (std::size_t i = 0; i < std::min(count, chunks.size()); ++i)
            for (std::size_t b = 0; b < chunks[i].body.size(); ++b)
                chunks[i].body[b] = static_cast<std::uint8_t>(b * 37 + 11);
        return chunks;
    };
}

}  // namespace avitest::starts

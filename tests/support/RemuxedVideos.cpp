#include "RemuxedVideos.h"

#include <cstring>

#include "VideoFixtures.h"

namespace avitest {

// Two B-frames between references, in pyramids, and a key frame every 25 frames, as cameras do.
// H.264 counts time in fields, two a frame, and a copy into AVI keeps that unit: an empty chunk
// follows each frame unless the copy is given a time base of whole frames. A rate that changes
// (a frame held longer now and then, as phones do) leaves empty chunks unevenly between frames.
const std::vector<RemuxCase> kRemuxCases{
    {"EmptyChunkAfterEachFrame", "-frames:v 100 -c:v libx264 -bf 2 -g 25 -pix_fmt yuv420p", "-c:v copy", 200, 100},
    {"NoEmptyChunks", "-frames:v 100 -c:v libx264 -bf 2 -g 25 -pix_fmt yuv420p", "-c:v copy -time_base 1/25", 100, 100},
    {"UnevenEmptyChunks",
     "-frames:v 100 -vf 'setpts=N+floor(N/7)*2' -fps_mode passthrough -c:v libx264 -bf 2 -g 25 -pix_fmt yuv420p",
     "-c:v copy", 252, 126},
};

void PrintTo(const RemuxCase& remux, std::ostream* out) { *out << remux.name; }

namespace {

std::string FileOf(const RemuxCase& remux, const char* extension) { return remux.name + std::string(extension); }

ReferenceRequest ReferenceOf(const RemuxCase& remux)
{
    return {FileOf(remux, ".mp4"), kRemuxedWidth, kRemuxedHeight, FileOf(remux, ".bgr24")};
}

const std::string& Folder()
{
    static const std::string folder = [] {
        FixtureRecipe recipe("H.264 of a camera copied into AVI");
        std::vector<ReferenceRequest> references;
        for (const RemuxCase& remux : kRemuxCases) {
            recipe.Ffmpeg(FileOf(remux, ".mp4"), TestSource(kRemuxedWidth, kRemuxedHeight) + " " + remux.encode)
                .Ffmpeg(Input(FileOf(remux, ".mp4")).Options(remux.copy).File(FileOf(remux, ".avi")));
            references.push_back(ReferenceOf(remux));
        }
        return recipe.ReferenceFrames(references).Made();
    }();
    return folder;
}

std::uint32_t Le32(const Bytes& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// For each chunk of the first stream, in the order the file's 'idx1' lists them, whether it
// carries data; empty without an index.
std::vector<bool> ChunksCarryingData(const Bytes& file)
{
    std::vector<bool> carrying;
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::uint32_t size = Le32(file, at + 4);
        if (Le32(file, at) == FourCC("idx1")) {
            for (std::size_t entry = at + 8; entry + 16 <= at + 8 + size && entry + 16 <= file.size(); entry += 16)
                if (std::memcmp(file.data() + entry, "00d", 3) == 0) carrying.push_back(Le32(file, entry + 12) > 0);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return carrying;
}

}  // namespace

RemuxedVideo Remuxed(const RemuxCase& remux)
{
    RemuxedVideo video{Folder() + "/" + FileOf(remux, ".avi"), ReadReferenceFrames(Folder(), ReferenceOf(remux)), {}};
    int frame = -1;
    for (const bool data : ChunksCarryingData(ReadFile(video.avi))) video.frameAt.push_back(data ? ++frame : frame);
    return video;
}

}  // namespace avitest

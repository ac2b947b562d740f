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

std::string FileOf(const std::string& folder, const RemuxCase& remux, const char* extension)
{
    return folder + "/" + remux.name + extension;
}

ReferenceRequest ReferenceOf(const std::string& folder, const RemuxCase& remux)
{
    return {FileOf(folder, remux, ".mp4"), kRemuxedWidth, kRemuxedHeight, FileOf(folder, remux, ".bgr24")};
}

std::vector<std::string> Commands(const std::string& folder)
{
    std::vector<std::string> commands;
    for (const RemuxCase& remux : kRemuxCases) {
        const std::string mp4 = FileOf(folder, remux, ".mp4");
        commands.push_back(TestSource(kRemuxedWidth, kRemuxedHeight) + " " + remux.encode + " '" + mp4 + "'");
        commands.push_back("-i '" + mp4 + "' " + remux.copy + " '" + FileOf(folder, remux, ".avi") + "'");
    }
    return commands;
}

const std::string& Folder()
{
    static const std::string folder = [] {
        std::string recipe;
        for (const std::string& command : Commands("")) recipe += command + "\n";
        return SharedFixtureFolder(recipe, [](const std::string& made) {
            for (const std::string& command : Commands(made)) RunFfmpeg(command);
            std::vector<ReferenceRequest> references;
            for (const RemuxCase& remux : kRemuxCases) references.push_back(ReferenceOf(made, remux));
            WriteReferenceFrames(references);
        });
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
    RemuxedVideo video{FileOf(Folder(), remux, ".avi"), ReadReferenceFrames(ReferenceOf(Folder(), remux)), {}};
    int frame = -1;
    for (const bool data : ChunksCarryingData(ReadFile(video.avi))) video.frameAt.push_back(data ? ++frame : frame);
    return video;
}

}  // namespace avitest

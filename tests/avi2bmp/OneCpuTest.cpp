// On one CPU the command decodes, converts and writes each frame in turn on one thread; what it
// says and writes is what it says and writes with every CPU, its threads and its writers.
#include <map>

#include "Avi2bmpFixture.h"
#include "AviWriter.h"
#include "OneCpu.h"

namespace fs = std::filesystem;

namespace {

// Every file of the folder and its bytes; a folder in it only by name.
std::map<std::string, Bytes> Contents(const fs::path& folder)
{
    std::map<std::string, Bytes> contents;
    for (const std::string& name : FilesIn(folder))
        contents[name] = fs::is_regular_file(folder / name) ? ReadFile(folder / name) : Bytes{};
    return contents;
}

TEST_F(Avi2bmpTest, OnOneCpuTheSameLinesAndFilesAsOnEvery)
{
    MakeVideo("mjpeg.avi", 24, "-c:v mjpeg", "64x48");  // readers side by side on every CPU
    MakeVideo("mpeg4.avi", 24, "-c:v mpeg4", "64x48");  // one reader, its decoder on threads
    avitest::AviSpec damaged = avitest::UncompressedFile(8, 4, 0);
    for (int i = 0; i < 6; ++i) damaged.streams[0].chunks.push_back(avitest::PatternFrame(8, 4, i));
    damaged.streams[0].chunks[2] = Bytes(10, 7);
    WriteFile("damaged.avi", avitest::WriteAvi(damaged));
    MakeVideo("blocked.avi", 6, "-c:v mjpeg", "64x64");
    // Enough frames, and large enough, that writers side by side overtake each other.
    MakeVideo("many.avi", 150, "-c:v mjpeg", "320x240");
    ASSERT_TRUE(avitest::RunFfmpeg(
        avitest::Options("-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 24 -c:v libx264 -bf 3").File("phone.mp4")));

    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> folders;
    };
    const std::vector<Case> cases{
        {{"mjpeg.avi"}, {"mjpeg"}},
        {{"mpeg4.avi"}, {"mpeg4"}},
        {{"--every", "5", "--from", "3", "mpeg4.avi"}, {"mpeg4"}},
        {{"damaged.avi"}, {"damaged"}},
        {{"blocked.avi"}, {"blocked"}},  // its 0003.bmp is a folder
        {{"many.avi"}, {"many"}},
        {{"phone.mp4"}, {"phone"}},  // another container, its own reader
        {{"mpeg4.avi", "missing.avi", "mjpeg.avi"}, {"mpeg4", "mjpeg"}},
    };
    for (const Case& c : cases) {
        std::vector<CommandResult> runs;
        std::vector<std::map<std::string, Bytes>> written;
        for (const bool oneCpu : {false, true}) {
            fs::remove_all(home_);
            fs::create_directories(home_ / "blocked" / "0003.bmp");
            const std::optional<OneCpu> held = oneCpu ? std::make_optional<OneCpu>() : std::nullopt;
            runs.push_back(Run(c.arguments));
            std::map<std::string, Bytes> files;
            for (const std::string& folder : c.folders)
                for (auto& [name, bytes] : Contents(home_ / folder)) files[folder + "/" + name] = std::move(bytes);
            written.push_back(std::move(files));
        }
        const std::string what = c.arguments.back();
        EXPECT_EQ(runs[1].status, runs[0].status) << what;
        EXPECT_EQ(runs[1].out, runs[0].out) << what;
        EXPECT_EQ(runs[1].err, runs[0].err) << what;
        EXPECT_FALSE(written[0].empty()) << what;
        EXPECT_TRUE(written[1] == written[0]) << what;
    }
}

}  // namespace

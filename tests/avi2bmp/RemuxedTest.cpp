// The command on H.264 copied from MP4 into AVI without re-encoding, in the forms such copies take.
#include <cstring>

#include "Avi2bmpFixture.h"
#include "RemuxedVideos.h"

namespace fs = std::filesystem;

namespace {

// A phone's or camera's H.264 copied into AVI: as many files as the ffmpeg command writes of the
// AVI, each holding ffmpeg's own frame that the index puts at its chunk (a copy counting time in
// fields has a frame for every second chunk, which the window plays each), the last ones, which
// the decoder gives only once told the stream ended, included, and nothing said to be
// unreadable.
class RemuxedH264 : public Avi2bmpTest, public ::testing::WithParamInterface<avitest::RemuxCase> {
protected:
    // The largest colour difference between a frame file's pixels and one of ffmpeg's frames.
    static int DifferenceFrom(const fs::path& file, const Bytes& frame)
    {
        const Bytes bytes = ReadFile(file.string());
        std::uint32_t pixels = 0;
        if (bytes.size() < 14) return 256;
        std::memcpy(&pixels, bytes.data() + 10, sizeof pixels);
        if (bytes.size() < pixels + frame.size()) return 256;
        return avitest::LargestDifference(bytes.data() + pixels, frame, avitest::kRemuxedWidth,
                                          avitest::kRemuxedHeight);
    }
};

TEST_P(RemuxedH264, EveryFrameInItsFile)
{
    const avitest::RemuxedVideo video = avitest::Remuxed(GetParam());
    const int count = static_cast<int>(GetParam().files);
    ASSERT_EQ(video.frameAt.size(), GetParam().chunks);
    fs::create_directory("theirs");
    ASSERT_TRUE(avitest::RunFfmpeg(avitest::Input(video.avi).Options("-f image2").File("theirs/%04d.bmp")));
    ASSERT_EQ(FilesIn("theirs"), Numbered(count));
    const std::size_t chunksPerFile = GetParam().chunks / GetParam().files;

    const CommandResult run = Run({"-o", "all", video.avi});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Converted(video.avi, count, "all"));
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(FilesIn("all"), Numbered(count));
    for (int file = 0; file < count; ++file)
        EXPECT_LE(DifferenceFrom(fs::path("all") / FrameFileName(file),
                                 video.frames[video.frameAt[static_cast<std::size_t>(file) * chunksPerFile]]),
                  2)
            << FrameFileName(file);

    // The last frame alone, after a jump to the key frame before it.
    const CommandResult last = Run({"--from", std::to_string(count), "-o", "last", video.avi});
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(last.err, "");
    ASSERT_EQ(FilesIn("last"), Numbered(1));
    EXPECT_EQ(ReadFile("last/0001.bmp"), ReadFile("all/" + FrameFileName(count - 1)));
}

INSTANTIATE_TEST_SUITE_P(Copies, RemuxedH264, ::testing::ValuesIn(avitest::kRemuxCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

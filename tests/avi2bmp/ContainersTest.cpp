// Videos in other containers than AVI, through the command: every frame the ffmpeg command
// writes with -fps_mode passthrough, byte for byte, whatever the file's name says.
#include <algorithm>
#include <fstream>

#include "Avi2bmpFixture.h"
#include "AviWriter.h"

namespace fs = std::filesystem;

namespace {

struct Video {
    std::string name;
    std::string make;  // ffmpeg's arguments before the file's name
};

constexpr const char* kSource = "-f lavfi -i testsrc2=size=96x64:rate=25";

// Ways a phone, a camera, a broadcast or the web store video. Matroska and WebM are written
// without the random identifiers their muxer gives each file, so that a fixture is the same
// bytes on any machine. A turned stream is written by
// copying, the one way the ffmpeg command of Debian 12 keeps a "rotate" tag as a display matrix.
const std::vector<Video>& Videos()
{
    static const std::vector<Video> videos{
        {"bframes.mp4", std::string(kSource) + " -frames:v 40 -c:v libx264 -bf 3 -g 12"},
        {"camera.mov", std::string(kSource) + " -frames:v 30 -c:v libx264 -bf 2"},
        {"variable.mkv", "-f lavfi -i testsrc2=size=96x64:rate=25,setpts='N*N*0.01/TB+N/25/TB' -frames:v 30 "
                         "-fps_mode passthrough -c:v libx264 -bf 2 -fflags +bitexact"},
        {"vp8.webm", std::string(kSource) + " -frames:v 30 -c:v libvpx -fflags +bitexact"},
        {"vp9.webm", std::string(kSource) + " -frames:v 30 -c:v libvpx-vp9 -g 10 -fflags +bitexact"},
        {"broadcast.ts", std::string(kSource) + " -frames:v 30 -c:v mpeg2video -bf 2"},
        {"cover.mp4", std::string(kSource) + " -f lavfi -i color=red:size=64x64 -map 0:v -map 1:v -frames:v 30 "
                                             "-c:v:0 libx264 -c:v:1 mjpeg -frames:v:1 1 -disposition:v:1 attached_pic"},
        {"turned90.mp4", "-i bframes.mp4 -c copy -metadata:s:v rotate=90"},
        {"turned180.mp4", "-i bframes.mp4 -c copy -metadata:s:v rotate=180"},
        {"turned270.mp4", "-i bframes.mp4 -c copy -metadata:s:v rotate=270"},
        {"long.mp4", std::string(kSource) + " -frames:v 300 -c:v libx264 -bf 3 -g 25"},
        {"long.ts", "-i long.mp4 -c copy"},
        // A recording in low delay, each picture given as soon as it is decoded, joined to one
        // whose decoder holds a picture back: the last picture before the join comes twice.
        {"lowdelay.m2v", std::string(kSource) + " -frames:v 5 -c:v mpeg2video -bf 0 -flags +low_delay"},
        {"delayed.m2v", std::string(kSource) + " -frames:v 5 -c:v mpeg2video -bf 0"},
        {"joined.m2v", "-i 'concat:lowdelay.m2v|delayed.m2v' -c copy"},
        {"mp4.avi", "-i bframes.mp4 -c copy -f mp4"},
        // Widths that are no multiple of 16, which the scaler cannot write straight into DIB
        // rows: 480p at 16:9, and 1080 rows turned upright to 1080 columns, as a phone's are.
        {"480p.mp4", "-f lavfi -i testsrc2=size=854x16:rate=25 -frames:v 3 -c:v libx264"},
        {"lying.mp4", "-f lavfi -i testsrc2=size=16x1080:rate=25 -frames:v 3 -c:v libx264"},
        {"upright.mp4", "-i lying.mp4 -c copy -metadata:s:v rotate=90"},
    };
    return videos;
}

// The videos and the ffmpeg command's frames of each (in <name>.frames/), made once for every
// test process.
const std::string& Made()
{
    static const std::string folder = [] {
        avitest::FixtureRecipe recipe("containers");
        for (const Video& video : Videos()) recipe.Ffmpeg(video.name, video.make).TheirFrames(video.name);
        return recipe.Made();
    }();
    return folder;
}

std::string MadeVideo(const std::string& name) { return Made() + "/" + name; }
std::string TheirFrame(const std::string& name, int number)
{
    return MadeVideo(name) + ".frames/" + FrameFileName(number - 1);
}

class ContainersTest : public Avi2bmpTest {
protected:
    // Our files hold the ffmpeg command's frames first to last, in order.
    static void ExpectTheirFrames(const std::string& video, const fs::path& ours, int first, int count)
    {
        ASSERT_EQ(FilesIn(ours).size(), static_cast<std::size_t>(count)) << video;
        for (int file = 1; file <= count; ++file)
            EXPECT_EQ(ReadFile((ours / FrameFileName(file - 1)).string()),
                      ReadFile(TheirFrame(video, first + file - 1)))
                << video << ": file " << file << ", their frame " << first + file - 1;
    }
};

TEST_F(ContainersTest, EveryFrameAsTheFfmpegCommandWritesIt)
{
    for (const Video& video : Videos()) {
        const int frames = static_cast<int>(FilesIn(MadeVideo(video.name) + ".frames").size());
        ASSERT_GT(frames, 0) << video.name;
        const std::string folder = video.name + ".ours";
        const CommandResult run = Run({"-o", folder, MadeVideo(video.name)});
        EXPECT_EQ(run.status, 0) << video.name << ": " << run.err;
        EXPECT_EQ(run.err, "") << video.name;
        EXPECT_EQ(run.out, MadeVideo(video.name) + ": " + std::to_string(std::min(frames, kMaxFrameFiles)) +
                               " files written to " + folder + "/\n");
        ExpectTheirFrames(video.name, folder, 1, frames);
    }
}

// The ffmpeg command's frames of the turned streams are turned; ours must not only match them
// but be turned, too, or an upright stream would pass.
TEST_F(ContainersTest, TurnedStreamsSwapTheirSizeForAQuarterTurn)
{
    for (const char* video : {"turned90.mp4", "turned180.mp4", "turned270.mp4"}) {
        ASSERT_EQ(Run({"-o", video, MadeVideo(video)}).status, 0);
        EXPECT_NE(ReadFile(std::string(video) + "/0001.bmp"), ReadFile(TheirFrame("bframes.mp4", 1))) << video;
    }
    const Bytes quarter = ReadFile("turned90.mp4/0001.bmp");
    const Bytes half = ReadFile("turned180.mp4/0001.bmp");
    ASSERT_GE(quarter.size(), 26u);
    ASSERT_GE(half.size(), 26u);
    const auto side = [](const Bytes& bmp, int at) { return bmp[at] | bmp[at + 1] << 8; };
    EXPECT_EQ(side(quarter, 18), 64);  // width
    EXPECT_EQ(side(quarter, 22), 96);  // height
    EXPECT_EQ(side(half, 18), 96);
    EXPECT_EQ(side(half, 22), 64);
}

// Times go by each frame's own timestamp: 0.44 s and 1.40 s are the timestamps of the sixth and
// eleventh frames of the variable-rate video, whose frames come ever further apart.
TEST_F(ContainersTest, TimesChooseTheFrameOnViewThenAtAVariableRate)
{
    struct Case {
        std::vector<std::string> options;
        int first, count;
        std::string said;
    };
    const std::vector<Case> cases{
        {{"--from", "0.5s", "--to", "1.5s"}, 6, 6, "frames 6–11 → 0001.bmp–0006.bmp"},
        {{"--from", "0.44s", "--to", "0:01.4"}, 6, 6, "frames 6–11 → 0001.bmp–0006.bmp"},
        {{"--from", "9.5s", "--to", "1:00"}, 29, 2, "frames 29–30 → 0001.bmp–0002.bmp"},
    };
    const std::string video = MadeVideo("variable.mkv");
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", "part", video});
        fs::remove_all("part");
        const CommandResult run = Run(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, video + ": " + std::to_string(c.count) + " files written to part/: " + c.said + "\n");
        ExpectTheirFrames("variable.mkv", "part", c.first, c.count);
    }
    const CommandResult past = Run({"--from", "20s", "-o", "past", video});
    EXPECT_EQ(past.status, 2);
    EXPECT_EQ(past.err, "avi2bmp: " + video + ": --from 20s lies past the end: the video has 30 frames\n");
    EXPECT_FALSE(fs::exists("past"));
}

// Far into the video: through the MP4's index to the key frame before, or, in MPEG-TS, which
// has none, by reading up to it; both must land on the very frame asked for.
TEST_F(ContainersTest, ALateStartGivesTheFramesFromThere)
{
    for (const char* video : {"long.mp4", "long.ts"}) {
        fs::remove_all("late");
        const CommandResult run = Run({"--from", "201", "--to", "230", "-o", "late", MadeVideo(video)});
        EXPECT_EQ(run.status, 0) << video << ": " << run.err;
        ExpectTheirFrames(video, "late", 201, 30);

        fs::remove_all("late");
        EXPECT_EQ(Run({"--from", "150", "--to", "290", "--every", "20", "-o", "late", MadeVideo(video)}).status, 0);
        ASSERT_EQ(FilesIn("late").size(), 8u) << video;
        for (int file = 1; file <= 8; ++file)
            EXPECT_EQ(ReadFile("late/" + FrameFileName(file - 1)), ReadFile(TheirFrame(video, 130 + 20 * file)))
                << video << ": file " << file;
    }
}

// The content decides: an MP4 named .avi reads as MP4 (in the table above), an AVI named .mp4
// the AVI way, where an empty chunk repeats the frame before without a word.
TEST_F(ContainersTest, AnAviNamedOtherwiseKeepsItsIndexPositions)
{
    avitest::AviSpec spec = avitest::UncompressedFile(8, 4, 0);
    spec.streams[0].chunks = {avitest::PatternFrame(8, 4, 0), {}, avitest::PatternFrame(8, 4, 1)};
    WriteFile("clip.mp4", avitest::WriteAvi(spec));
    const CommandResult run = Run({"clip.mp4"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "clip.mp4: 3 files written to " + (folder_ / "home/clip").string() + "/\n");
    EXPECT_EQ(ReadFile("home/clip/0002.bmp"), ReadFile("home/clip/0001.bmp"));
    EXPECT_NE(ReadFile("home/clip/0003.bmp"), ReadFile("home/clip/0001.bmp"));
}

// A frame that cannot be decoded keeps its place and repeats the frame before, as in AVI files;
// a video of which none decodes is a failure with FFmpeg's cause, leaving no folder.
// A picture that does not decode gives no frame, and the frames after it are numbered on as the
// ffmpeg command numbers them; what was lost is said.
TEST_F(ContainersTest, PicturesThatDoNotDecodeAreSaidAndTakeNoFrameNumber)
{
    ASSERT_TRUE(
        avitest::RunFfmpeg(avitest::Options(std::string(kSource) + " -frames:v 8 -c:v mjpeg").File("frames.mkv")));
    const Bytes whole = ReadFile("frames.mkv");
    // Each picture from its start marker to its end marker, zeroed.
    const auto spoiled = [&whole](int onlyPicture) {
        Bytes bytes = whole;
        int picture = 0;
        for (std::size_t at = 0; at + 3 <= bytes.size(); ++at) {
            if (bytes[at] != 0xFF || bytes[at + 1] != 0xD8 || bytes[at + 2] != 0xFF) continue;
            std::size_t end = at + 2;
            while (end + 1 < bytes.size() && !(bytes[end] == 0xFF && bytes[end + 1] == 0xD9)) ++end;
            if (++picture == onlyPicture || onlyPicture == 0) std::fill(bytes.begin() + at, bytes.begin() + end + 2, 0);
            at = end;
        }
        return bytes;
    };
    WriteFile("fifth.mkv", spoiled(5));
    const CommandResult run = Run({"fifth.mkv"});
    const std::string said = "1 picture could not be decoded (Invalid data found when processing input); the files "
                             "hold the frames that could, numbered in turn";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "fifth.mkv: 7 files written to " + (folder_ / "home/fifth").string() + "/; " + said + "\n");
    EXPECT_EQ(run.err, "avi2bmp: fifth.mkv: " + said + "\n");
    ASSERT_TRUE(avitest::WritePassthroughFrames("fifth.mkv", "theirs"));
    ASSERT_EQ(FilesIn("theirs").size(), 7u);
    for (int file = 1; file <= 7; ++file)
        EXPECT_EQ(ReadFile("home/fifth/" + FrameFileName(file - 1)), ReadFile("theirs/" + FrameFileName(file - 1)))
            << "file " << file;

    WriteFile("none.mkv", spoiled(0));
    const CommandResult none = Run({"none.mkv"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err,
              "avi2bmp: none.mkv: none of its 8 frames could be read: Invalid data found when processing input\n");
    EXPECT_FALSE(fs::exists("home/none"));
}

// A copy cut off part-way says where it ends against what its header lists; the same file whole
// says nothing of it.
TEST_F(ContainersTest, ACutOffFileSaysWhereItEnds)
{
    ASSERT_TRUE(avitest::RunFfmpeg(
        avitest::Options(std::string(kSource) + " -frames:v 40 -c:v libx264 -movflags +faststart").File("whole.mp4")));
    Bytes cut = ReadFile("whole.mp4");
    cut.resize(cut.size() * 3 / 5);
    WriteFile("cut.mp4", cut);
    const CommandResult run = Run({"cut.mp4"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("; the file ends after "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" of the 40 frames its header lists\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("avi2bmp: cut.mp4: the file ends after "), std::string::npos) << run.err;
    const CommandResult whole = Run({"whole.mp4"});
    EXPECT_EQ(whole.out, "whole.mp4: 40 files written to " + (folder_ / "home/whole").string() + "/\n");
    EXPECT_EQ(whole.err, "");
}

// MPEG-2 cut off before its first I picture, as a recording that starts part-way through a
// broadcast: its decoder makes up a grey picture for the first one to lean on, and gives it.
TEST_F(ContainersTest, AnMpeg2StreamStartingAtAPredictedPictureGivesItsStandIn)
{
    ASSERT_TRUE(avitest::RunFfmpeg(
        avitest::Options(std::string(kSource) + " -frames:v 12 -c:v mpeg2video -bf 2 -g 6").File("whole.m2v")));
    const Bytes whole = ReadFile("whole.m2v");
    const Bytes pictureStart{0, 0, 1, 0};
    std::vector<Bytes::const_iterator> pictures;
    for (auto at = whole.begin();
         (at = std::search(at, whole.end(), pictureStart.begin(), pictureStart.end())) != whole.end(); ++at)
        pictures.push_back(at);
    ASSERT_GE(pictures.size(), 3u);
    struct Case {
        std::string video;
        std::size_t dropped;  // pictures: the first I, then a P, in decoding order
    };
    for (const Case& c : std::vector<Case>{{"p-first.m2v", 1}, {"b-first.m2v", 2}}) {
        Bytes cut(whole.begin(), pictures.front());
        cut.insert(cut.end(), pictures[c.dropped], whole.end());
        WriteFile(c.video, cut);
        ASSERT_TRUE(avitest::WritePassthroughFrames(c.video, c.video + ".frames")) << c.video;
        const std::vector<std::string> theirs = FilesIn(c.video + ".frames");
        const CommandResult run = Run({"-o", c.video + ".ours", c.video});
        EXPECT_EQ(run.status, 0) << c.video << ": " << run.err;
        ASSERT_EQ(FilesIn(c.video + ".ours"), theirs) << c.video;
        for (const std::string& frame : theirs)
            EXPECT_EQ(ReadFile(c.video + ".ours/" + frame), ReadFile(c.video + ".frames/" + frame))
                << c.video << " " << frame;
    }
}

TEST_F(ContainersTest, FailuresNameTheirCause)
{
    std::ofstream("notes.mp4") << "not a video at all";
    // Known for MP4 by its first box, which is all it holds: the demuxer fails on the header.
    std::ofstream("box.mp4", std::ios::binary) << std::string("\0\0\0\x18"
                                                              "ftypisom\0\0\x02\0"
                                                              "isomiso2",
                                                              24);
    ASSERT_TRUE(avitest::RunFfmpeg(avitest::Options("-f lavfi -i sine -t 1 -c:a aac").File("sound.m4a")));
    struct Case {
        std::string video, cause;
    };
    for (const Case& c : std::vector<Case>{{"notes.mp4", "cannot open: Invalid data found when processing input"},
                                           {"box.mp4", "cannot open: Invalid data found when processing input"},
                                           {"sound.m4a", "no video stream"}}) {
        const CommandResult run = Run({c.video});
        EXPECT_EQ(run.status, 1) << c.video;
        EXPECT_EQ(run.err, "avi2bmp: " + c.video + ": " + c.cause + "\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(fs::is_empty("home"));
}

}  // namespace

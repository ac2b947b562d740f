// The frames the command lists (--list, and --table beside a conversion) against the ffmpeg
// command's own account of them (ffprobe's frames: their times and key flags, their picture
// types) and against the conversion: each listed time chooses that frame's picture, and the
// table beside the frames is the list.
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "Avi2bmpFixture.h"
#include "AviWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "-f lavfi -i testsrc2=size=96x64:rate=25";

struct ListedVideo {
    const char* name;
    const char* video;
    std::string make;  // ffmpeg's arguments before the file's name; empty for one of our writer's
    void (*write)(const std::string& path);  // for those
    // Whether the list gives the types of predicted pictures (P, B): only where it decodes, the
    // container not telling every frame, and the codec types its pictures.
    bool typesPredicted = false;
};
void PrintTo(const ListedVideo& video, std::ostream* out) { *out << video.name; }

// Frames 0.5 ms apart (the ffmpeg command's AVI files go no faster than 600 a second): a time
// rounded up to the millisecond would reach the next one.
void WriteFastAvi(const std::string& path)
{
    avitest::AviSpec spec = avitest::UncompressedFile(32, 16, 12);
    spec.streams.at(0).rate = 2000;
    WriteFile(path, avitest::WriteAvi(spec));
}

// Two empty chunks first, which have no picture to repeat, and one between pictures.
void WriteLateAvi(const std::string& path)
{
    avitest::AviSpec spec = avitest::UncompressedFile(32, 16, 7);
    for (const int empty : {0, 1, 4}) spec.streams.at(0).chunks.at(empty).clear();
    WriteFile(path, avitest::WriteAvi(spec));
}

const std::vector<ListedVideo>& Videos()
{
    static const std::vector<ListedVideo> videos{
        {"MotionJpegAvi", "steady.avi", std::string(kSource) + " -frames:v 30 -c:v mjpeg", nullptr},
        {"HalfMillisecondFrames", "fast.avi", "", WriteFastAvi},
        // Its decoder marks every picture a key frame, where the index marks one in five.
        {"DecoderMarksEveryPictureKey", "msvideo1.avi", std::string(kSource) + " -frames:v 20 -c:v msvideo1 -g 5",
         nullptr},
        {"VariableRateWithBFrames", "variable.mp4",
         "-f lavfi -i testsrc2=size=96x64:rate=25,setpts='N*N*0.01/TB+N/25/TB' -frames:v 30 -fps_mode passthrough "
         "-c:v libx264 -bf 2 -g 10",
         nullptr},
        {"TurnedQuarter", "turned.mp4", "-i variable.mp4 -c copy -metadata:s:v rotate=90", nullptr},
        // The AVI muxer fills a gap in the timestamps with empty chunks.
        {"AviWithEmptyChunks", "gaps.avi",
         std::string(kSource) + ",setpts='(N+floor(N/4))/25/TB' -frames:v 12 -fps_mode passthrough -c:v mjpeg",
         nullptr},
        {"AviStartingWithEmptyChunks", "late.avi", "", WriteLateAvi},
        {"Vp9WithHiddenFrames", "hidden.webm",
         std::string(kSource) + " -frames:v 30 -c:v libvpx-vp9 -g 10 -auto-alt-ref 1 -lag-in-frames 8 "
                                "-fflags +bitexact",
         nullptr},
        // Cut off in its data, its index ahead of it: the decoder tells where its frames end.
        {"CutOff", "cut.mp4", std::string(kSource) + " -frames:v 40 -c:v libx264 -g 12 -movflags +faststart", nullptr,
         true},
    };
    return videos;
}

std::string Made(const ListedVideo& video)
{
    static const std::string byFfmpeg = [] {
        avitest::FixtureRecipe recipe("listed frames");
        for (const ListedVideo& v : Videos())
            if (!v.write) recipe.Ffmpeg(v.video, v.make);
        return recipe.CutOff("cut.mp4", "cut.mp4", 6, 10).Made();
    }();
    static const std::string byOurWriter = avitest::SharedFixtureFolder(
        "listed frames of the tests' writer: fast.avi, late.avi", [](const std::string& draft) {
            for (const ListedVideo& v : Videos())
                if (v.write) v.write(draft + "/" + v.video);
        });
    return (video.write ? byOurWriter : byFfmpeg) + "/" + video.video;
}

struct Row {
    std::string file, frame, time, key, type, picture;
};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

const std::string kHeader = "file\tframe\ttime\tkey\ttype\tpicture";

std::vector<Row> Rows(const std::string& listed)
{
    std::vector<std::string> lines = Split(listed, '\n');
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return {};
    EXPECT_EQ(lines.front(), kHeader);
    std::vector<Row> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> cells = Split(lines[i], '\t');
        EXPECT_EQ(cells.size(), 6u) << lines[i];
        if (cells.size() == 6) rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5]});
    }
    return rows;
}

// ffprobe's account of each frame its decoder gives.
struct TheirFrame {
    double time = NAN;
    std::string key;
    std::string type;
};

std::vector<TheirFrame> TheirFrames(const std::string& video)
{
    const std::vector<std::string> entries = avitest::Probe(
        video, avitest::Options("-threads 1 -select_streams v:0 -show_entries "
                                "frame=best_effort_timestamp_time,key_frame,pict_type -of default=nw=1"));
    EXPECT_FALSE(entries.empty()) << "ffprobe said nothing of " << video;
    std::vector<TheirFrame> frames;
    // Each frame's entries in this order; side data may add lines of its own.
    for (const std::string& entry : entries) {
        if (entry.starts_with("key_frame=")) frames.push_back({NAN, entry.substr(10), ""});
        if (frames.empty()) continue;
        if (entry.starts_with("best_effort_timestamp_time=")) frames.back().time = std::stod(entry.substr(27));
        if (entry.starts_with("pict_type=")) frames.back().type = entry.substr(10);
    }
    return frames;
}

class FrameList : public Avi2bmpTest, public ::testing::WithParamInterface<ListedVideo> {
protected:
    std::string Video() const { return Made(GetParam()); }

    CommandResult Listed(std::vector<std::string> options) const
    {
        options.insert(options.end(), {"--list", Video()});
        const CommandResult run = Run(options);
        EXPECT_EQ(run.status, 0) << run.err;
        return run;
    }

    // The folder of one conversion of the video with these options.
    fs::path Converted(std::vector<std::string> options, const std::string& folder) const
    {
        options.insert(options.end(), {"--quiet", "--output", folder, Video()});
        const CommandResult run = Run(options);
        EXPECT_EQ(run.status, 0) << ::testing::PrintToString(options) << ": " << run.err;
        return folder_ / folder;
    }
};

// Frame by frame, what the list says is what ffprobe says of the frames the decoder gives: the
// rows with a picture of their own are its frames, in order, with their key flags, their types
// where the list gives one, and their times from the first; the others repeat the frame before
// (an AVI's empty chunk, which gives ffprobe no frame), or come before any picture.
TEST_P(FrameList, AgreesWithTheFfmpegCommandsFrames)
{
    const std::vector<Row> rows = Rows(Listed({"--all"}).out);
    const std::vector<TheirFrame> theirs = TheirFrames(Video());
    ASSERT_FALSE(theirs.empty());
    std::size_t own = 0;
    std::optional<double> firstOwn;
    bool decodedTypes = false;  // of predicted pictures
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(row.frame, std::to_string(i + 1));
        if (row.picture != "own") {
            EXPECT_EQ(row.picture, own == 0 ? "none" : "repeat");
            EXPECT_EQ(row.file, own == 0 ? "-" : FrameFileName(static_cast<int>(i)));
            EXPECT_EQ(row.key, "0");
            continue;
        }
        ASSERT_LT(own, theirs.size());
        const TheirFrame& their = theirs[own++];
        EXPECT_EQ(row.file, FrameFileName(static_cast<int>(i)));
        EXPECT_EQ(row.key, their.key);
        if (row.type != "-") {
            EXPECT_EQ(row.type, their.type);
        }
        decodedTypes = decodedTypes || (row.type != "-" && row.type != "I");
        // Ours rounded up, by less than a millisecond; ffprobe's in microseconds.
        const double time = std::stod(row.time);
        if (!firstOwn) firstOwn = time - (their.time - theirs.front().time);
        const double expected = *firstOwn + their.time - theirs.front().time;
        EXPECT_GE(time, expected - 1e-6) << row.time;
        EXPECT_LT(time, expected + 1e-3 + 1e-6) << row.time;
    }
    EXPECT_EQ(own, theirs.size());
    EXPECT_EQ(decodedTypes, GetParam().typesPredicted);
}

// The time listed for a frame, given as --from and --to, chooses that frame alone: its file holds
// the picture of that row's file among --all's, repeats included. And --table's file, beside those
// frames, is the list.
TEST_P(FrameList, EachTimeListedChoosesItsFrame)
{
    const CommandResult listed = Listed({"--all"});
    const std::vector<Row> rows = Rows(listed.out);
    ASSERT_GE(rows.size(), 2u);
    const fs::path all = Converted({"--all", "--table"}, "all");
    EXPECT_EQ(ReadFile(all / "frames.tsv"), Bytes(listed.out.begin(), listed.out.end()));
    // The first two, one in the middle, the last, and every one without a picture of its own.
    std::set<std::size_t> tried{0, 1, rows.size() / 2, rows.size() - 1};
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].picture != "own") tried.insert(i);
    for (const std::size_t i : tried) {
        const Row& row = rows[i];
        SCOPED_TRACE("frame " + row.frame + " at " + row.time);
        const std::string folder = "at" + row.frame;
        if (row.picture == "none") {
            EXPECT_FALSE(fs::exists(all / FrameFileName(static_cast<int>(i))));
            continue;
        }
        const fs::path one = Converted({"--from", row.time, "--to", row.time}, folder);
        ASSERT_EQ(FilesIn(one), Numbered(1));
        EXPECT_EQ(ReadFile(one / FrameFileName(0)), ReadFile(all / row.file));
    }
}

INSTANTIATE_TEST_SUITE_P(Videos, FrameList, ::testing::ValuesIn(Videos()),
                         [](const ::testing::TestParamInfo<ListedVideo>& info) {
                             return std::string(info.param.name);
                         });

class FrameListing : public Avi2bmpTest { };

// The rows are the conversion's files for the frames chosen, numbered as they are; with several
// videos each one's rows follow a line naming it, and one that cannot be read is said on standard
// error while the others are listed.
TEST_F(FrameListing, ListsTheFilesOfTheChoiceForEachVideo)
{
    MakeVideo("movie.avi", 40);
    const CommandResult chosen = Run({"--list", "--from", "5", "--to", "20", "--every", "7", "movie.avi"});
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    const std::vector<Row> rows = Rows(chosen.out);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].file, FrameFileName(static_cast<int>(i)));
        EXPECT_EQ(rows[i].frame, std::to_string(5 + 7 * i));
    }
    EXPECT_EQ(chosen.err, "");
    EXPECT_FALSE(fs::exists(home_ / "movie"));

    fs::copy_file("movie.avi", "odd\x1b"
                               "name.avi");
    WriteFile("notes.avi", Bytes{'n', 'o', 't', 'e', 's'});
    const CommandResult several = Run({"--list", "--to", "2", "movie.avi", "notes.avi", "odd\x1bname.avi"});
    EXPECT_EQ(several.status, 1);
    // Frames 1/600 s apart, as the ffmpeg command's AVI files have them at most.
    const std::string firstTwo = "0001.bmp\t1\t0.000\t1\t-\town\n0002.bmp\t2\t0.002\t1\t-\town\n";
    EXPECT_EQ(several.out, kHeader + "\n# movie.avi\n" + firstTwo + "# notes.avi\n# odd\\x1Bname.avi\n" + firstTwo);
    EXPECT_EQ(several.err, "avi2bmp: notes.avi: cannot open: Invalid data found when processing input\n");
}

}  // namespace

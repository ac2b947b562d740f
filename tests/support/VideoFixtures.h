#pragma once
// Video files made at test time with the ffmpeg command, and its own decoding of them to
// compare our frames against.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "AviWriter.h"
#include "FfmpegRun.h"

namespace avitest {

// ffmpeg's -i option for a moving test picture, 25 frames a second.
std::string TestSource(int width, int height);

// A folder holding what make puts into it, made once and then kept for later runs and for the
// other test processes (ctest runs every test in a process of its own, and ffmpeg takes far
// longer than the tests). It is named by the recipe and by how ffmpeg runs, so a changed recipe
// gets a folder of its own.
std::string SharedFixtureFolder(const std::string& recipe, const std::function<void(const std::string&)>& make);

// One video of a table of test cases, made by the ffmpeg command: the case's name, the file's,
// and ffmpeg's options before the file's name.
struct MadeVideo {
    const char* name;
    const char* video;
    std::string make;
};
// Cases named as the table names them.
inline void PrintTo(const MadeVideo& video, std::ostream* out) { *out << video.name; }

// A video to decode with ffmpeg, the size to convert its frames to, and the file for them.
struct ReferenceRequest {
    std::string video;
    int width;
    int height;
    std::string frames;
};

// The steps that make a folder of fixtures, in order, each run in the folder so that a step may
// take what one before it made ("-i plain.mp4 -c copy ..."). The folder is made once, as
// SharedFixtureFolder makes one, named by the title and every step; a step that fails raises.
class FixtureRecipe {
public:
    explicit FixtureRecipe(const std::string& title);

    // ffmpeg with these arguments.
    FixtureRecipe& Ffmpeg(const FfmpegArguments& arguments);
    // ffmpeg <options> <file>.
    FixtureRecipe& Ffmpeg(const std::string& file, const std::string& options);
    // Each video of a table.
    FixtureRecipe& Ffmpeg(const std::vector<MadeVideo>& videos);
    // A step no ffmpeg option takes (files joined, one cut off, a header written over): what it
    // does, said for the folder's name, and the function that does it, given the folder.
    FixtureRecipe& Ours(const std::string& what, const std::function<void(const std::string& folder)>& step);
    // Files joined one after the other into one, as cat joins them: two recordings in one stream.
    FixtureRecipe& Joined(const std::vector<std::string>& parts, const std::string& into);
    // The first kept/of of a file's bytes, as a download broken off leaves it (into may be from).
    FixtureRecipe& CutOff(const std::string& from, const std::string& into, int kept, int of);
    // The ffmpeg command's own frame files of a video made before: every frame it decodes, once, in
    // presentation order, as bgr24 BMP files 0001.bmp, 0002.bmp, ... in <video>.frames/.
    FixtureRecipe& TheirFrames(const std::string& video);
    // ffmpeg's conversion of every frame of each video to bgr24, all in one run of the command
    // (names in the folder): each frame the decoder gives once, neither repeated nor dropped to
    // keep a steady rate. ReadReferenceFrames reads them back.
    FixtureRecipe& ReferenceFrames(const std::vector<ReferenceRequest>& requests);

    // The folder, made now unless it was before.
    std::string Made() const;

private:
    struct Step {
        std::string said;
        std::function<void(const std::string& folder)> run;
    };
    std::string title_;
    std::vector<Step> steps_;
};

// The folder of a table's videos: FixtureRecipe(title).Ffmpeg(videos).Made().
std::string MadeVideosFolder(const std::string& title, const std::vector<MadeVideo>& videos);

// The ffmpeg command's own frame files of a video, as FixtureRecipe::TheirFrames writes them,
// into folder.
bool WritePassthroughFrames(const std::string& video, const std::string& folder);

// The frames a request made, in a file of the folder: top-down rows without fill.
std::vector<Bytes> ReadReferenceFrames(const std::string& folder, const ReferenceRequest& request);

// The largest difference of one colour value between a packed DIB pixel block (bottom-up rows
// filled to 4 bytes) and a top-down bgr24 frame of the same size.
int LargestDifference(const std::uint8_t* dibPixels, const Bytes& reference, int width, int height);

}  // namespace avitest

#pragma once
// Video files made at test time with the ffmpeg command, and its own decoding of them to
// compare our frames against.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "AviWriter.h"

namespace avitest {

// The shell's command line for "ffmpeg <arguments>", quiet and held to one CPU, so that its
// files are the same on every machine; for a command that must run in a folder of its own.
std::string FfmpegCommand(const std::string& arguments);
// Runs that command; true when it succeeded.
bool RunFfmpeg(const std::string& arguments);

// ffmpeg's -i option for a moving test picture, 25 frames a second.
std::string TestSource(int width, int height);

// A folder holding what make puts into it, made once and then kept for later runs and for the
// other test processes (ctest runs every test in a process of its own, and ffmpeg takes far
// longer than the tests). It is named by the recipe and by how ffmpeg runs, so a changed recipe
// gets a folder of its own.
std::string SharedFixtureFolder(const std::string& recipe, const std::function<void(const std::string&)>& make);

// One video of a table of test cases, made by the ffmpeg command: the case's name, the file's,
// and ffmpeg's arguments before the file's name.
struct MadeVideo {
    const char* name;
    const char* video;
    std::string make;
};
// Cases named as the table names them.
inline void PrintTo(const MadeVideo& video, std::ostream* out) { *out << video.name; }

// The folder of a table's videos, made once as SharedFixtureFolder makes one; title names the
// table in the recipe. Each video is made in the folder, in the table's order, so that one may
// be a copy of another made before it ("-i plain.mp4 -c copy ..."); then, where given, is run on
// each one's path. Raises when ffmpeg cannot make one.
std::string MadeVideosFolder(const std::string& title, const std::vector<MadeVideo>& videos,
                             const std::function<void(const std::string& path)>& then = {});

// A video to decode with ffmpeg, the size to convert its frames to, and the file for them.
struct ReferenceRequest {
    std::string video;
    int width;
    int height;
    std::string frames;
};

// The ffmpeg command's own frame files of a video: every frame it decodes, once, in
// presentation order, as bgr24 BMP files 0001.bmp, 0002.bmp, ... in folder.
bool WritePassthroughFrames(const std::string& video, const std::string& folder);

// ffmpeg's conversion of every frame of each video to bgr24, all in one run of the command: each
// frame the decoder gives once, neither repeated nor dropped to keep a steady rate.
bool WriteReferenceFrames(const std::vector<ReferenceRequest>& requests);
// Frames written so: top-down rows without fill.
std::vector<Bytes> ReadReferenceFrames(const ReferenceRequest& request);

// The largest difference of one colour value between a packed DIB pixel block (bottom-up rows
// filled to 4 bytes) and a top-down bgr24 frame of the same size.
int LargestDifference(const std::uint8_t* dibPixels, const Bytes& reference, int width, int height);

}  // namespace avitest

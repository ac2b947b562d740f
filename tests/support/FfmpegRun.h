#pragma once
// The ffmpeg and ffprobe commands run as the tests' videos need them: each argument handed to the
// program as it is, with no shell between, so that a file's name of spaces, quotes or Big5 bytes
// reaches it as those bytes.
#include <string>
#include <vector>

namespace avitest {

// The arguments of one run, put together in order.
class FfmpegArguments {
public:
    FfmpegArguments() = default;

    // Options as the tests' recipes write them: words between spaces, with what lies in single or
    // double quotes taken as it is ("-vf 'setpts=N+floor(N/7)*2'"), and a backslash outside
    // quotes taking the next character as it is.
    FfmpegArguments& Options(const std::string& words);
    // One argument, as it is: a file's name.
    FfmpegArguments& File(const std::string& name);
    // -i and the name.
    FfmpegArguments& Input(const std::string& name);

    const std::vector<std::string>& Words() const { return words_; }

private:
    std::vector<std::string> words_;
};

// Arguments that start with these options.
FfmpegArguments Options(const std::string& words);
// Arguments that start by reading this file.
FfmpegArguments Input(const std::string& name);

// Runs ffmpeg, quiet and held to one CPU, in folder (the current one when empty): true when it
// succeeded. On one CPU every count of threads that ffmpeg, x264 or libvpx chooses by itself is 1,
// so the files are the same on every machine.
bool RunFfmpeg(const FfmpegArguments& arguments, const std::string& folder = {});

// The lines, empty ones left out, that "ffprobe -v error <arguments> <video>" prints. None when
// ffprobe cannot run; what it says of a damaged file is not shown.
std::vector<std::string> Probe(const std::string& video, const FfmpegArguments& arguments);

}  // namespace avitest

#pragma once
// What the command line asks for.
#include <optional>
#include <string>
#include <vector>

#include "FrameChoice.h"

struct Arguments {
    std::optional<std::string> output;  // the folder for the frames of the one video given
    bool quiet = false;
    bool list = false;  // the frames chosen listed, no file written
    bool table = false;  // the same list written beside the frames
    FrameChoice frames;
    std::vector<std::string> videos;
};

// Fills arguments from the command line. When the run ends here (help, version, or a usage error,
// each already written out) gives the exit status: 0, or 2 for a usage error.
std::optional<int> ParseArguments(int argc, char** argv, Arguments& arguments);

#include "Arguments.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

constexpr int kUsageError = 2;

}  // namespace

std::optional<int> ParseArguments(int argc, char** argv, Arguments& arguments)
{
    CLI::App app{"Writes the frames of AVI videos as numbered BMP files, 0001.bmp to 0999.bmp, each video's into\n"
                 "a folder of its own: the home folder, then the video's name without its extension.",
                 "avi2bmp"};
    app.add_option("-o,--output", arguments.output, "Folder for the frames instead (one VIDEO only)");
    app.add_flag("-q,--quiet", arguments.quiet, "No progress bar, only the final lines");
    app.add_option("VIDEO", arguments.videos, "AVI files to convert")->required();
    app.set_version_flag("-V,--version", "avi2bmp " FRAMESCOPE_VERSION);
    try {
        app.parse(argc, argv);
        if (arguments.output && arguments.output->empty())
            throw CLI::ValidationError("--output", "needs a folder name");
        if (arguments.output && arguments.videos.size() > 1)
            throw CLI::ValidationError("--output", "names the folder of a single video; give one VIDEO with it");
    } catch (const CLI::CallForHelp& request) {
        return app.exit(request);
    } catch (const CLI::CallForVersion& request) {
        return app.exit(request);
    } catch (const CLI::ParseError& error) {
        std::cerr << "avi2bmp: " << error.what() << "\nTry 'avi2bmp --help'.\n";
        return kUsageError;
    }
    return std::nullopt;
}

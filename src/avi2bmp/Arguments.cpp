/*
 * Declares the program's options with CLI11, parses the command line into the caller's Arguments
 * and applies the rules that join several options. Most options write straight into their field.
 * --from and --to are kept as text first, because a frame point can be malformed in ways CLI11
 * does not know. The checks after the parse throw the same error type as the parser does, so one
 * handler words every usage error. On such an error arguments may be partly filled, and only an
 * empty return value means that it can be used.
 */
#include "Arguments.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "EscapedName.h"
#include "FrameNames.h"

namespace {

// Returned for every usage error in place of CLI11's own codes, which differ by kind of error.
constexpr int kUsageError = 2;

// Must stay above kExamples: strings at this level are built in the order they stand, and
// kExamples reads this one.
const std::string kMostFiles = std::to_string(kMaxFrameFiles);

const std::string kExamples = R"(Examples:
  avi2bmp movie.avi                        ~/movie/0001.bmp ... from the first frame
  avi2bmp --from 2701 movie.avi            )" +
                              kMostFiles + R"( files from frame 2701 on
  avi2bmp --from 1:30 --to 2:00 movie.avi  the frames on view from 90 s to 120 s
  avi2bmp --from 90s movie.avi             the same start, in seconds
  avi2bmp --every 10 movie.avi             frames 1, 11, 21, ...
  avi2bmp --all movie.avi                  every frame: 00001.bmp ... 10500.bmp for 10500 frames
  avi2bmp --list --every 10 movie.avi      which frame each file would hold, and when
  avi2bmp --from 90.334 --to 90.334 movie.avi
                                           the one frame on view at 90.334 s, as --list gives it
  avi2bmp phone.mp4 clip.mkv               ~/phone/0001.bmp ..., ~/clip/0001.bmp ...
)";

// A frame number or a time; a malformed one is a usage error.
std::optional<FramePoint> FramePointOption(const std::string& option, const std::optional<std::string>& text)
{
    // An option not given is no error: that end of the range stays open.
    if (!text) return std::nullopt;
    auto point = ParseFramePoint(*text);
    if (!point)
        throw CLI::ValidationError(
            option, "'" + *text + "' is neither a frame number (1 and up) nor a time (90s, 90.5, 1:30, 00:01:30.5)");
    return point;
}

// Both frame numbers, or both times: the order is known before any video is opened.
void CheckOrder(const FrameChoice& frames)
{
    // A number and a time cannot be compared without the video's frame rate or times, so a mixed
    // pair passes here and ChooseFrames finds its order.
    if (!frames.from || !frames.to || frames.from->number.has_value() != frames.to->number.has_value()) return;
    // Both ends are of one kind here, so looking at one tells which to compare. Equal ends pass
    // and choose a single frame; --from 1:30 --to 80s compares 90 with 80 seconds, in nanoseconds,
    // and is refused.
    const bool before = frames.to->number ? *frames.to->number < *frames.from->number
                                          : frames.to->nanoseconds < frames.from->nanoseconds;
    if (before) throw CLI::ValidationError("--to", frames.to->text + " comes before --from " + frames.from->text);
}

}  // namespace

std::optional<int> ParseArguments(int argc, char** argv, Arguments& arguments)
{
    CLI::App app{"Writes the frames of videos as numbered BMP files, " + FrameFileName(0) + " to " +
                     FrameFileName(kMaxFrameFiles - 1) +
                     " at most (with --all,\n"
                     "every frame), each video's into a folder of its own: the home folder, then the video's name\n"
                     "without its extension. Reads AVI and every other container FFmpeg reads (MP4, QuickTime,\n"
                     "Matroska, WebM, MPEG-TS, ...), known by the file's content, not its name.",
                 "avi2bmp"};
    app.add_option("-o,--output", arguments.output, "Folder for the frames instead (one VIDEO only)");
    app.add_flag("-q,--quiet", arguments.quiet, "No progress bar, only the final lines");
    // CLI11 keeps references to these and fills them during parse, so they have to live as long as
    // app does. They stay empty when the option is not given.
    std::optional<std::string> from, to;
    app.add_option("--from", from,
                   "First frame: a frame number (1 is the first) or a time in seconds from the first frame's "
                   "(90s, 90.5, 1:30, 00:01:30.5)")
        ->type_name("FRAME|TIME");
    app.add_option("--to", to, "Last frame, included; a frame number or a time as for --from")->type_name("FRAME|TIME");
    app.add_option("--every", arguments.frames.every, "Only every Nth frame of the range, from its first")
        ->type_name("N");
    app.add_flag("-a,--all", arguments.frames.all,
                 "Every chosen frame, not at most " + kMostFiles + ", in names of one width");
    app.add_flag("-l,--list", arguments.list,
                 "Write no file: list the frames chosen, one tab-separated line a file: its name, the frame's "
                 "number, its time as --from takes it, key frame, picture type, and whether the file holds its own "
                 "picture (avi2bmp(1) tells more)");
    app.add_flag("--table", arguments.table, "With the frames, that list as frames.tsv in their folder");
    app.footer(kExamples);
    app.add_option("VIDEO", arguments.videos, "Video files to convert: AVI, MP4, MOV, MKV, WebM, MPEG-TS, ...")
        ->required();
    app.set_version_flag("-V,--version", "avi2bmp " FRAMESCOPE_VERSION);
    // Help and version arrive as exceptions too, of types derived from ParseError, so their
    // handlers have to come before the general one.
    try {
        app.parse(argc, argv);
        // FolderFor takes an empty name to mean the default folder, so an empty --output is
        // refused here instead of passing for none.
        if (arguments.output && arguments.output->empty())
            throw CLI::ValidationError("--output", "needs a folder name");
        if (arguments.table && arguments.list)
            throw CLI::ValidationError("--table", "writes the list beside the frames; --list writes none");
        if (arguments.output && arguments.list)
            throw CLI::ValidationError("--output", "names where frames go; --list writes none");
        // Each video's files are numbered from the same first name, so two videos in one folder
        // would claim the same files.
        if (arguments.output && arguments.videos.size() > 1)
            throw CLI::ValidationError("--output", "names the folder of a single video; give one VIDEO with it");
        // CLI11 has only checked that the value is a number that fits the field; zero and negative
        // steps are caught here.
        if (arguments.frames.every < 1) throw CLI::ValidationError("--every", "needs a whole number of 1 or more");
        arguments.frames.from = FramePointOption("--from", from);
        arguments.frames.to = FramePointOption("--to", to);
        CheckOrder(arguments.frames);
    } catch (const CLI::CallForHelp& request) {
        // For help and version, exit writes the text to standard output and gives 0.
        return app.exit(request);
    } catch (const CLI::CallForVersion& request) {
        return app.exit(request);
    } catch (const CLI::ParseError& error) {
        // The text quotes what was given (an argument not expected, such as a file whose name
        // starts with '-', or a value not taken) among CLI11's words and ours, which are plain
        // text and stay as they are: only what was given is escaped.
        std::cerr << "avi2bmp: " << EscapedName(error.what()) << "\nTry 'avi2bmp --help'.\n";
        return kUsageError;
    }
    return std::nullopt;
}

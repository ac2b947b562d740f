// framescope: a window for looking at video as a series of still images.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Unit1.h"

namespace {

const char* const kUsage =
    "Usage: framescope [--help | --version] [Qt options]\n"
    "\n"
    "framescope is a window for looking at video as a series of still images: it turns a video\n"
    "(AVI, or any container FFmpeg reads) into numbered BMP files in a folder of the home folder\n"
    "named after it, plays folders of BMP files at 1 to 30 images a second, and shows the red,\n"
    "green and blue of the pixel under the mouse as a pie. avi2bmp writes the same files from a\n"
    "shell, without a window.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Qt's own options (-platform, -style, -display, ...) are honoured; any other argument is\n"
    "ignored. The manual page is framescope(1).\n";

const char* const kVersion = "framescope " FRAMESCOPE_VERSION "\n";

// What --help or --version asks for, answered before any window is made; the first of them
// decides. Null when neither is there.
const char* Answer(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (argument == "--help") return kUsage;
        if (argument == "--version") return kVersion;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const char* answer = Answer(arguments)) {
        std::cout << answer;
        return 0;
    }
    try {
        Application->Initialize(arguments);
    } catch (...) {
        // Nothing could start, and there is no window to tell it in: standard error says why.
        Application->ShowException(std::current_exception());
        return 1;
    }
    try {
        Application->CreateForm(Form1);
        Application->Run();
    } catch (...) {
        Application->ShowException(std::current_exception());
    }
    return 0;
}

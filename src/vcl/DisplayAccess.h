#pragma once
// Whether the window system's display can be opened, asked before the toolkit starts: Qt's X11
// platform ends the process with an abort when it cannot connect, where a command line wants
// one line saying why.
#include <string>
#include <vector>

// Why the display that Qt would use cannot be opened, e.g. "cannot open the display (DISPLAY is
// not set)"; empty when it can, and when Qt will start on a platform other than X11 (chosen by
// -platform or QT_QPA_PLATFORM), which reports on its own. arguments are the program's, without
// its name.
std::string DisplayFault(const std::vector<std::string>& arguments);

#include "VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

// Xvfb left to choose a free number itself takes no lock file, and a server starting beside
// another can settle on that one's number and break its sockets. A number of our own is claimed
// through the lock file first: when it is taken, the server ends at once.
constexpr int kFirstDisplay = 100;
constexpr int kDisplays = 400;

std::string Number(int value) { return std::to_string(value); }
std::string DisplayName(int display) { return std::string(":").append(Number(display)); }

// Whether the server took clients, from what it writes to the descriptor once it does; false
// when it ended first.
bool ServerReady(int fd)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(20);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count();
        pollfd ready{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) throw std::runtime_error("Xvfb did not start");
        char c = 0;
        if (::read(fd, &c, 1) != 1) return false;
        if (c == '\n') return true;
    }
}

// A server on that display, or none when the display is taken.
std::unique_ptr<ChildProcess> StartServer(int display, ScreenSize size)
{
    // The server inherits the writing end alone.
    int pipe[2];
    if (::pipe2(pipe, 0) != 0) throw std::runtime_error("no pipe");
    ::fcntl(pipe[0], F_SETFD, FD_CLOEXEC);
    std::unique_ptr<ChildProcess> server;
    bool ready = false;
    try {
        server = std::make_unique<ChildProcess>(
            // Without -noreset the server starts afresh whenever its last client goes, such as
            // one xdotool call, and refuses whoever connects meanwhile, such as the program.
            std::vector<std::string>{"Xvfb", DisplayName(display), "-displayfd", Number(pipe[1]), "-noreset", "-screen",
                                     "0", Number(size.width) + "x" + Number(size.height) + "x24", "-nolisten", "tcp"},
            Environment{});
        ::close(pipe[1]);
        pipe[1] = -1;
        ready = ServerReady(pipe[0]);
    } catch (...) {
        ::close(pipe[0]);
        if (pipe[1] >= 0) ::close(pipe[1]);
        throw;
    }
    ::close(pipe[0]);
    if (!ready) server.reset();
    return server;
}

}  // namespace

VirtualDisplay::VirtualDisplay(ScreenSize size)
{
    const int first = static_cast<int>(::getpid()) % kDisplays;
    for (int i = 0; i < kDisplays && !server_; ++i) {
        const int display = kFirstDisplay + (first + i) % kDisplays;
        server_ = StartServer(display, size);
        name_ = DisplayName(display);
    }
    if (!server_) throw std::runtime_error("no free display for Xvfb");
}

std::string VirtualDisplay::XDoTool(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunCommand(command, {{"DISPLAY", name_}});
}

void VirtualDisplay::MoveTo(Point at) const { XDoTool({"mousemove", Number(at.x), Number(at.y)}); }
void VirtualDisplay::Click(Point at) const { XDoTool({"mousemove", Number(at.x), Number(at.y), "click", "1"}); }
void VirtualDisplay::Press(Point at) const { XDoTool({"mousemove", Number(at.x), Number(at.y), "mousedown", "1"}); }
void VirtualDisplay::Release() const { XDoTool({"mouseup", "1"}); }

void VirtualDisplay::Wheel(Point at, int notches, bool across) const
{
    // The X server's buttons 4 and 5 are the wheel's notches up and down.
    std::vector<std::string> arguments{"mousemove", Number(at.x), Number(at.y)};
    if (across) arguments.insert(arguments.end(), {"keydown", "shift"});
    arguments.insert(arguments.end(),
                     {"click", "--repeat", Number(std::abs(notches)), "--delay", "10", notches < 0 ? "4" : "5"});
    if (across) arguments.insert(arguments.end(), {"keyup", "shift"});
    XDoTool(arguments);
}

void VirtualDisplay::Keys(const std::vector<std::string>& keys) const
{
    std::vector<std::string> arguments{"key", "--delay", "20"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    XDoTool(arguments);
}

void VirtualDisplay::Type(const std::string& text) const { XDoTool({"type", "--delay", "5", text}); }

Screenshot VirtualDisplay::Shoot() const
{
    return Screenshot::FromPpm(RunCommand({"import", "-window", "root", "-depth", "8", "ppm:-"}, {{"DISPLAY", name_}}));
}

Screenshot VirtualDisplay::Shoot(const Area& area) const
{
    const std::string crop =
        Number(area.width) + "x" + Number(area.height) + "+" + Number(area.left) + "+" + Number(area.top);
    return Screenshot::FromPpm(
        RunCommand({"import", "-window", "root", "-crop", crop, "-depth", "8", "ppm:-"}, {{"DISPLAY", name_}}),
        area.left, area.top);
}

std::vector<std::string> VirtualDisplay::Windows(const std::string& title) const
{
    std::string found;
    try {
        found = XDoTool({"search", "--onlyvisible", "--name", title});
    } catch (const std::runtime_error&) {
        return {};  // xdotool fails when nothing matches
    }
    std::istringstream lines(found);
    std::vector<std::string> windows;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) windows.push_back(line);
    return windows;
}

Area VirtualDisplay::Place(const std::string& window) const
{
    std::istringstream shell(XDoTool({"getwindowgeometry", "--shell", window}));
    Area place{-1, -1, 0, 0};
    for (std::string line; std::getline(shell, line);) {
        if (line.rfind("X=", 0) == 0) place.left = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0) place.top = std::stoi(line.substr(2));
        if (line.rfind("WIDTH=", 0) == 0) place.width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) place.height = std::stoi(line.substr(7));
    }
    if (place.left < 0 || place.top < 0) throw std::runtime_error("no place for window " + window);
    return place;
}

Point VirtualDisplay::Origin(const std::string& window) const
{
    const Area place = Place(window);
    return {place.left, place.top};
}

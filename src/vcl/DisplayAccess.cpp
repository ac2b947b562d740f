#include "DisplayAccess.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

std::optional<std::string> Variable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// The value after a Qt option among the arguments; Qt takes its own options with one dash or
// two, xcb's -display with one.
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& spellings)
{
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        for (const std::string& spelling : spellings)
            if (arguments[i] == spelling) return arguments[i + 1];
    return std::nullopt;
}

// Qt tries the platforms of a "name:settings;name..." list in turn; the first is the one
// meant. With none chosen it starts on X11, unless the session says it is Wayland's.
bool StartsOnX11(const std::vector<std::string>& arguments)
{
    const std::optional<std::string> chosen = OptionValue(arguments, {"-platform", "--platform"});
    const std::optional<std::string> platforms = chosen ? chosen : Variable("QT_QPA_PLATFORM");
    if (!platforms) return Variable("XDG_SESSION_TYPE") != "wayland";
    const std::string first = platforms->substr(0, platforms->find(';'));
    return first.substr(0, first.find(':')) == "xcb";
}

struct ConnectionClose {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

bool CanConnect(const std::optional<std::string>& display)
{
    // xcb_connect hands back a connection object even when it failed; it says so itself.
    const std::unique_ptr<xcb_connection_t, ConnectionClose> connection(
        xcb_connect(display ? display->c_str() : nullptr, nullptr));
    return !xcb_connection_has_error(connection.get());
}

}  // namespace

std::string DisplayFault(const std::vector<std::string>& arguments)
{
    if (!StartsOnX11(arguments)) return "";
    const std::optional<std::string> given = OptionValue(arguments, {"-display"});
    const std::optional<std::string> display = given ? given : Variable("DISPLAY");
    if (!display) return "cannot open the display (DISPLAY is not set)";
    if (CanConnect(display)) return "";
    return "cannot open the display (" + (given ? "-display " + *given : "DISPLAY=" + *display) + ")";
}

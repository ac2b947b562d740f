// framescope as a command in a shell: --help and --version answer without a window, with or
// without a display; without a display one line says why; Qt's options choose the platform and
// the display, and any other argument is ignored.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Process.h"
#include "ProgramSession.h"
#include "VirtualDisplay.h"

namespace {

// A display number that no X server can take while the object lives, since its lock file is
// ours; so nothing answers there.
class UnusedDisplay {
public:
    UnusedDisplay()
    {
        // Above the numbers the virtual displays of the other tests claim.
        for (int i = 0; i < 400 && lock_.empty(); ++i) {
            const int number = 500 + (static_cast<int>(::getpid()) + i) % 400;
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
            if (fd < 0) continue;
            char pid[16];
            const int length = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(::getpid()));
            const bool written = ::write(fd, pid, static_cast<std::size_t>(length)) == length;
            ::close(fd);
            if (!written || std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
                ::unlink(lock.c_str());
                continue;
            }
            lock_ = lock;
            name_ = ":" + std::to_string(number);
        }
        if (lock_.empty()) throw std::runtime_error("no display number to claim");
    }
    ~UnusedDisplay() { ::unlink(lock_.c_str()); }
    UnusedDisplay(const UnusedDisplay&) = delete;
    UnusedDisplay& operator=(const UnusedDisplay&) = delete;

    const std::string& Name() const { return name_; }

private:
    std::string lock_;
    std::string name_;
};

// The environment of a shell with no display and no platform chosen, with the display and
// platform given on top.
Environment Shell(const std::string& display, const std::string& platform = kUnset)
{
    return {{"DISPLAY", display},
            {"QT_QPA_PLATFORM", platform},
            {"XDG_SESSION_TYPE", kUnset},
            {"WAYLAND_DISPLAY", kUnset},
            {"ASAN_OPTIONS", SanitizerOptions()}};
}

std::vector<std::string> Framescope(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), FRAMESCOPE);
    return arguments;
}

const std::string kVersionLine = "framescope " FRAMESCOPE_VERSION "\n";

void ExpectUsage(const std::string& out)
{
    EXPECT_EQ(out.rfind("Usage: framescope", 0), 0u) << out;
    EXPECT_NE(out.find("--version"), std::string::npos) << out;
    EXPECT_NE(out.find("framescope(1)"), std::string::npos) << out;
}

}  // namespace

TEST(CommandLineTest, HelpAndVersionAnswerWithOrWithoutADisplay)
{
    const VirtualDisplay screen;
    const UnusedDisplay nothing;
    struct Case {
        std::string name;
        Environment environment;
    };
    for (const Case& c : std::vector<Case>{{"no display", Shell(kUnset)},
                                           {"no server at the display", Shell(nothing.Name())},
                                           {"a display", Shell(screen.Name())},
                                           {"offscreen", Shell(kUnset, "offscreen")}}) {
        SCOPED_TRACE(c.name);
        // Ending on its own shows that no window was opened and waited on.
        const CommandOutcome help = RunToEnd(Framescope({"--help"}), c.environment, 10000);
        EXPECT_FALSE(help.stillRunning);
        EXPECT_EQ(help.status, 0);
        ExpectUsage(help.out);
        EXPECT_EQ(help.err, "");

        const CommandOutcome version = RunToEnd(Framescope({"--version"}), c.environment, 10000);
        EXPECT_FALSE(version.stillRunning);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, kVersionLine);
        EXPECT_EQ(version.err, "");
    }
    EXPECT_TRUE(screen.Windows("^Form1$").empty());

    // The first of them decides, wherever it stands.
    EXPECT_EQ(RunToEnd(Framescope({"movie.avi", "--version", "--help"}), Shell(kUnset), 10000).out, kVersionLine);
    ExpectUsage(RunToEnd(Framescope({"-style", "fusion", "--help", "--version"}), Shell(kUnset), 10000).out);
}

TEST(CommandLineTest, WithoutADisplayOneLineSaysWhyAndTheStatusIsOne)
{
    const UnusedDisplay nothing;
    const std::string unset = "framescope: cannot open the display (DISPLAY is not set)\n";
    const std::string noServer = "framescope: cannot open the display (DISPLAY=" + nothing.Name() + ")\n";
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        Environment environment;
        std::string err;
    };
    for (const Case& c : std::vector<Case>{
             {"DISPLAY not set", {}, Shell(kUnset), unset},
             {"DISPLAY empty", {}, Shell(""), unset},
             {"no server at DISPLAY", {}, Shell(nothing.Name()), noServer},
             {"an ignored argument", {"movie.avi"}, Shell(nothing.Name()), noServer},
             {"X11 chosen by QT_QPA_PLATFORM", {}, Shell(kUnset, "xcb"), unset},
             {"X11 chosen by -platform", {"-platform", "xcb"}, Shell(kUnset, "offscreen"), unset},
             {"no server at -display",
              {"-display", nothing.Name()},
              Shell(kUnset),
              "framescope: cannot open the display (-display " + nothing.Name() + ")\n"},
         }) {
        SCOPED_TRACE(c.name);
        const CommandOutcome outcome = RunToEnd(Framescope(c.arguments), c.environment, 10000);
        EXPECT_FALSE(outcome.stillRunning);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, "");
    }
}

// A program that is still running after a while neither aborted nor took an argument for a
// mistake; nothing ends it but the test.
TEST(CommandLineTest, OtherPlatformsAndOtherArgumentsStartTheWindow)
{
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        Environment environment;
    };
    for (const Case& c : std::vector<Case>{
             {"QT_QPA_PLATFORM=offscreen, an ignored argument",
              {"--frobnicate", "movie.avi"},
              Shell(kUnset, "offscreen")},
             {"-platform offscreen", {"-platform", "offscreen", "-x"}, Shell(kUnset)},
         }) {
        SCOPED_TRACE(c.name);
        const CommandOutcome outcome = RunToEnd(Framescope(c.arguments), c.environment, 1500);
        EXPECT_TRUE(outcome.stillRunning) << "status " << outcome.status << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.find("cannot open the display"), std::string::npos) << outcome.err;
    }
}

TEST(CommandLineTest, TheDisplayOptionNamesTheDisplayTheWindowOpensOn)
{
    const VirtualDisplay screen;
    ChildProcess program(Framescope({"-display", screen.Name(), "--frobnicate"}), Shell(kUnset));
    EXPECT_TRUE(Eventually([&] { return !screen.Windows("^Form1$").empty() || !program.Running(); }, 20000));
    EXPECT_FALSE(screen.Windows("^Form1$").empty()) << "the program ended with status " << program.status();
}

// A display that goes away (the session ends, the X server stops) ends the program as Qt ends
// it, with status 1, and not in a crash while its window is taken apart.
TEST(CommandLineTest, ADisplayThatGoesAwayEndsTheProgramWithStatusOne)
{
    auto screen = std::make_unique<VirtualDisplay>();
    ChildProcess program(Framescope({"-display", screen->Name()}), Shell(kUnset));
    ASSERT_TRUE(Eventually([&] { return !screen->Windows("^Form1$").empty() || !program.Running(); }, 20000));
    ASSERT_TRUE(program.Running()) << "the program ended with status " << program.status();
    screen.reset();
    ASSERT_TRUE(Eventually([&] { return !program.Running(); }, 20000)) << "the program outlived its display";
    EXPECT_EQ(program.status(), 1);
}

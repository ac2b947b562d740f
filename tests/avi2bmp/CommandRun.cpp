#include "CommandRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace {

// The test's own environment, with HOME replaced.
std::vector<std::string> EnvironmentWithHome(const std::string& home)
{
    std::vector<std::string> variables{"HOME=" + home};
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("HOME=", 0) != 0) variables.emplace_back(*variable);
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string ReadAll(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, got);
    return text;
}

// A pseudo-terminal: the master side stays here, the other side becomes the command's.
int OpenTerminal(std::string& otherSide)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
    otherSide = ::ptsname(master);
    return master;
}

}  // namespace

Avi2bmpRun::Avi2bmpRun(const std::vector<std::string>& arguments, const std::string& home, StandardError standardError)
    : out_(std::tmpfile()), err_(std::tmpfile())
{
    if (!out_ || !err_) throw std::runtime_error("no temporary file for the command's output");
    std::vector<std::string> argv{AVI2BMP};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = EnvironmentWithHome(home);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(out_.get()), STDOUT_FILENO);
    std::string terminalName;
    if (standardError == StandardError::Terminal) {
        terminal_ = OpenTerminal(terminalName);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, terminalName.c_str(), O_WRONLY | O_NOCTTY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, fileno(err_.get()), STDERR_FILENO);
    }
    const int failed = ::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(),
                                     Pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("cannot start " + argv[0]);
}

Avi2bmpRun::~Avi2bmpRun()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
}

void Avi2bmpRun::Signal(int signal) const { ::kill(pid_, signal); }

// The terminal reports an error once the command's side is closed by its end.
CommandResult Avi2bmpRun::Wait()
{
    CommandResult result;
    if (terminal_ >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
            if (got > 0)
                result.err.append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                break;
        }
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadAll(out_.get());
    if (terminal_ < 0) result.err = ReadAll(err_.get());
    return result;
}

CommandResult RunAvi2bmp(const std::vector<std::string>& arguments, const std::string& home)
{
    return Avi2bmpRun(arguments, home).Wait();
}

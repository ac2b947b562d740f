#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Variables(const Environment& environment)
{
    std::vector<std::string> variables;
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        if (!environment.count(text.substr(0, text.find('=')))) variables.push_back(text);
    }
    return variables;
}

// The texts as a null-ended array, as exec wants them.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers(texts.size() + 1, nullptr);
    std::transform(texts.begin(), texts.end(), pointers.begin(), [](std::string& text) { return text.data(); });
    return pointers;
}

std::string CommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) line += (line.empty() ? "" : " ") + argument;
    return line;
}

int StatusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus); }

// Starts the program; actions say what it inherits beyond the test's standard streams.
pid_t Spawn(const std::vector<std::string>& arguments, const Environment& environment,
            const posix_spawn_file_actions_t& actions)
{
    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> variables = Variables(environment);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, arguments.front().c_str(), &actions, nullptr, Pointers(argumentTexts).data(),
                                     Pointers(variables).data());
    if (error != 0) throw std::runtime_error("cannot start " + CommandLine(arguments));
    return pid;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const Environment& environment, const std::string& folder)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    try {
        pid_ = Spawn(arguments, environment, actions);
    } catch (...) {
        ::posix_spawn_file_actions_destroy(&actions);
        throw;
    }
    ::posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Running()
{
    if (pid_ < 0) return false;
    int waitStatus = 0;
    if (::waitpid(pid_, &waitStatus, WNOHANG) != pid_) return true;
    status_ = StatusOf(waitStatus);
    pid_ = -1;
    return false;
}

void ChildProcess::Stop()
{
    if (!Running()) return;
    ::kill(pid_, SIGTERM);
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(5);
    while (Running() && Clock::now() < giveUp) ::usleep(10'000);
    if (!Running()) return;
    ::kill(pid_, SIGKILL);
    int waitStatus = 0;
    ::waitpid(pid_, &waitStatus, 0);
    status_ = StatusOf(waitStatus);
    pid_ = -1;
}

std::string RunCommand(const std::vector<std::string>& arguments, const Environment& environment, int timeoutMs)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    try {
        pid = Spawn(arguments, environment, actions);
    } catch (...) {
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(out[0]);
        ::close(out[1]);
        throw;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    std::string output;
    const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count();
        pollfd ready{out[0], POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) == 0) {
            timedOut = true;
            break;
        }
        char buffer[65536];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int waitStatus = 0;
    ::waitpid(pid, &waitStatus, 0);
    if (timedOut) throw std::runtime_error(CommandLine(arguments) + ": still running after " + std::to_string(timeoutMs) + " ms");
    if (StatusOf(waitStatus) != 0)
        throw std::runtime_error(CommandLine(arguments) + ": exit status " + std::to_string(StatusOf(waitStatus)));
    return output;
}

/*
 * Starts other programs with posix_spawnp and collects how they ended. A ChildProcess stays
 * running beside its owner, while RunToEnd reads a command's output through two pipes until both
 * close or the time is up; both start it through Spawn, which builds the argument and environment
 * arrays. Wait statuses become a single number in StatusOf. Once waitpid has reaped a
 * ChildProcess, its pid_ goes back to -1, so that it is not waited for or signalled again.
 */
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

// A name set to kUnset is still a key of the map, so the second loop passes over the inherited
// variable as well and the program gets neither.
std::vector<std::string> Variables(const Environment& environment)
{
    std::vector<std::string> variables;
    for (const auto& [name, value] : environment)
        if (value != kUnset) variables.push_back(name + "=" + value);
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        // The name ends at the first '=', since a value may hold more of them: "A=b=c" is looked
        // up as "A".
        if (!environment.count(text.substr(0, text.find('=')))) variables.push_back(text);
    }
    return variables;
}

// The texts as a null-ended array, as exec wants them.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    // The one element beyond the texts stays null and ends the array. The others point into the
    // strings' own buffers, so texts must outlive the result and stay unchanged.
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

// A program that exits with 3 gives 3; one ended by SIGKILL, signal 9, gives 137.
int StatusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus); }

// Starts the program; actions say what it inherits beyond the test's standard streams.
pid_t Spawn(const std::vector<std::string>& arguments, const Environment& environment,
            const posix_spawn_file_actions_t& actions)
{
    // Copies, because posix_spawnp takes pointers to non-const characters; they live until the
    // call has returned.
    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> variables = Variables(environment);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, arguments.front().c_str(), &actions, nullptr, Pointers(argumentTexts).data(),
                                     Pointers(variables).data());
    // posix_spawnp returns its error number, so errno is not consulted.
    if (error != 0) throw std::runtime_error("cannot start " + CommandLine(arguments));
    return pid;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const Environment& environment,
                           const std::string& folder)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // The change of folder happens in the child alone; the test's own working directory stays as
    // it was.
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
    // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has ended. That
    // second answer also reaps the child and comes only once, so the status has to be kept here.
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
    // If it ended within the five seconds, Running has already stored the status and cleared pid_.
    if (!Running()) return;
    ::kill(pid_, SIGKILL);
    int waitStatus = 0;
    ::waitpid(pid_, &waitStatus, 0);
    status_ = StatusOf(waitStatus);
    pid_ = -1;
}

CommandOutcome RunToEnd(const std::vector<std::string>& arguments, const Environment& environment, int timeoutMs)
{
    int out[2], err[2];
    // Close-on-exec keeps these descriptors out of the command, while the copies dup2 makes as its
    // standard streams stay open. The parent closes its own write ends after the start, or read
    // would never report the end of a stream.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        throw std::runtime_error("no pipe");
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t pid = -1;
    try {
        pid = Spawn(arguments, environment, actions);
    } catch (...) {
        ::posix_spawn_file_actions_destroy(&actions);
        for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
        throw;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);

    // Both streams are read as they come, so that neither pipe fills and stalls the command.
    CommandOutcome outcome;
    pollfd streams[2]{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2]{&outcome.out, &outcome.err};
    const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (streams[0].fd >= 0 || streams[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count();
        // Only the time left is waited for, so a command that keeps writing can't push the
        // deadline back: 4000 ms into 10000, poll waits 6000 at most.
        if (left <= 0 || ::poll(streams, 2, static_cast<int>(left)) == 0) {
            outcome.stillRunning = true;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, as a closed pipe may report POLLHUP without POLLIN; read
            // then returns 0 and the stream is closed below.
            if (streams[i].fd < 0 || !streams[i].revents) continue;
            char buffer[65536];
            const ssize_t got = ::read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            ::close(streams[i].fd);
            streams[i].fd = -1;  // poll passes over it
        }
    }
    for (const pollfd& stream : streams)
        if (stream.fd >= 0) ::close(stream.fd);
    // Killed before the wait, which would otherwise last as long as the command does.
    if (outcome.stillRunning) ::kill(pid, SIGKILL);
    int waitStatus = 0;
    ::waitpid(pid, &waitStatus, 0);
    outcome.status = StatusOf(waitStatus);
    return outcome;
}

std::string RunCommand(const std::vector<std::string>& arguments, const Environment& environment, int timeoutMs)
{
    const CommandOutcome outcome = RunToEnd(arguments, environment, timeoutMs);
    // Looked at before the status, because a killed command has a nonzero status too and would be
    // reported as a plain failure.
    if (outcome.stillRunning)
        throw std::runtime_error(CommandLine(arguments) + ": still running after " + std::to_string(timeoutMs) + " ms");
    if (outcome.status != 0)
        throw std::runtime_error(CommandLine(arguments) + ": exit status " + std::to_string(outcome.status) + ": " +
                                 outcome.err);
    return outcome.out;
}

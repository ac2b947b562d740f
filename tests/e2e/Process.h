#pragma once
// Other programs, started from the test with an environment of its choosing.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// Variables to set on top of the test's own environment; one set to kUnset is taken away.
using Environment = std::map<std::string, std::string>;
inline const std::string kUnset(1, '\0');  // no variable can hold it

// A program that runs beside the test until the test is done with it.
class ChildProcess {
public:
    // Descriptors without close-on-exec are inherited.
    ChildProcess(const std::vector<std::string>& arguments, const Environment& environment,
                 const std::string& folder = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // True while it runs; once it has ended, status() says how.
    bool Running();
    // The exit status, or 128 + the signal that ended it.
    int status() const { return status_; }
    // Asks it to end, and after a while makes it.
    void Stop();

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// How a command run to its end went.
struct CommandOutcome {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    bool stillRunning = false;  // it had not ended after the time given, and was made to
    std::string out;  // what it wrote to standard output
    std::string err;  // and to standard error
};

// Runs a command until it ends, or for at most timeoutMs.
CommandOutcome RunToEnd(const std::vector<std::string>& arguments, const Environment& environment, int timeoutMs);

// Runs a short command to its end; what it wrote to standard output, or an exception naming
// the command when it failed or was still running after timeoutMs.
std::string RunCommand(const std::vector<std::string>& arguments, const Environment& environment,
                       int timeoutMs = 10000);

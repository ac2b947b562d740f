#pragma once
// Other programs, started from the test with an environment of its choosing.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// Variables to set on top of the test's own environment.
using Environment = std::map<std::string, std::string>;

// A program that runs beside the test until the test is done with it.
class ChildProcess {
public:
    // Descriptors without close-on-exec are inherited.
    ChildProcess(const std::vector<std::string>& arguments, const Environment& environment, const std::string& folder = "");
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

// Runs a short command to its end; what it wrote to standard output, or an exception naming
// the command when it failed or was still running after timeoutMs.
std::string RunCommand(const std::vector<std::string>& arguments, const Environment& environment,
                       int timeoutMs = 10000);

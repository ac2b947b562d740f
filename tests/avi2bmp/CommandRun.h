#pragma once
// Runs the avi2bmp command in a process of its own, as a shell would, with a home folder of the
// test's choosing, and collects what it wrote and how it ended.
#include <sys/resource.h>
#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CommandResult {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;  // standard output
    std::string err;  // standard error, or what its terminal received
};

// What the command's process is held to that the test's own process is not.
struct CommandLimits {
    // The size in bytes no file may grow past, as a shell's ulimit -f sets it: SIGXFSZ keeps its
    // default action, which ends a process that does not ignore it.
    std::optional<rlim_t> fileSize;
    // A tmpfs of smallDiskBytes mounted on this folder, in a mount namespace of the command's
    // own: it fills up as a full disk does and goes away with the command, files and all.
    std::string smallDisk;
    std::size_t smallDiskBytes = 0;
    // The system refuses the command unnamed files (an open with O_TMPFILE), as a file system
    // without them (NFS, FAT, most of FUSE) does: EOPNOTSUPP.
    bool noUnnamedFiles = false;
};

// The status of a run whose limits the system refused to set (mounting without the right to).
constexpr int kLimitsRefused = 125;

class Avi2bmpRun {
public:
    enum class StandardError { File, Terminal };

    // Starts avi2bmp with these arguments and HOME set to home; standard input is /dev/null.
    Avi2bmpRun(const std::vector<std::string>& arguments, const std::string& home,
               StandardError standardError = StandardError::File, const CommandLimits& limits = {});
    ~Avi2bmpRun();
    Avi2bmpRun(const Avi2bmpRun&) = delete;
    Avi2bmpRun& operator=(const Avi2bmpRun&) = delete;

    void Signal(int signal) const;
    // Holds the command still (SIGSTOP), returning once it is; SIGCONT lets it go on. False when
    // it had ended already.
    bool Pause();
    // Waits for the end of the run.
    CommandResult Wait();

private:
    struct FileClose {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using File = std::unique_ptr<std::FILE, FileClose>;

    pid_t pid_ = -1;
    std::optional<int> ended_;  // the wait status, once the process ended and was waited for
    File out_;
    File err_;
    int terminal_ = -1;  // the terminal's master side, when standard error is one
};

// A whole run that standard error goes to a file for.
CommandResult RunAvi2bmp(const std::vector<std::string>& arguments, const std::string& home,
                         const CommandLimits& limits = {});

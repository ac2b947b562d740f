#include "CommandRun.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace {

constexpr int kCannotStart = 127;  // as a shell says it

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

// A small disk only the command sees: its mounts are its own, and the root's are made private
// first so that none of them shows outside.
bool MountSmallDisk(const char* folder, const char* options)
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", folder, "tmpfs", 0, options) == 0;
}

#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this machine"
#endif

// Where the low half of a system call's argument lies, the half that holds open's flags.
constexpr std::uint32_t LowHalfOf(std::size_t argument)
{
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + argument * sizeof(std::uint64_t) +
                                      (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0));
}

// A filter on the process's system calls, kept by the program it becomes: openat (the one call
// the C library opens files with) asking for an unnamed file fails as where the file system
// makes none.
bool RefuseUnnamedFiles()
{
    constexpr std::uint32_t kUnnamedBit = O_TMPFILE & ~O_DIRECTORY;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, LowHalfOf(2)),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamedBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

bool ApplyLimits(const CommandLimits& limits, const char* diskOptions)
{
    if (limits.noUnnamedFiles && !RefuseUnnamedFiles()) return false;
    if (limits.fileSize) {
        const rlimit size{*limits.fileSize, *limits.fileSize};
        // As a shell's ulimit leaves it: the signal would end the command unless it ignores it itself.
        if (::signal(SIGXFSZ, SIG_DFL) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &size) != 0) return false;
    }
    return limits.smallDisk.empty() || MountSmallDisk(limits.smallDisk.c_str(), diskOptions);
}

// Runs in the copy of a process that has other threads, where another thread may have held the
// memory allocator's lock: only system calls, on what was prepared before the copy.
[[noreturn]] void BecomeCommand(char* const* argv, char* const* environment, int out, int err, const char* terminal,
                                const CommandLimits& limits, const char* diskOptions)
{
    const int in = ::open("/dev/null", O_RDONLY);
    if (terminal) err = ::open(terminal, O_WRONLY | O_NOCTTY);
    if (in < 0 || err < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(err, STDERR_FILENO) < 0)
        ::_exit(kCannotStart);
    if (!ApplyLimits(limits, diskOptions)) ::_exit(kLimitsRefused);
    ::execve(argv[0], argv, environment);
    ::_exit(kCannotStart);
}

}  // namespace

// Limits must be set in the command's process itself, which is why it is forked rather than
// spawned; a command that cannot be started ends with status 127.
Avi2bmpRun::Avi2bmpRun(const std::vector<std::string>& arguments, const std::string& home, StandardError standardError,
                       const CommandLimits& limits)
    : out_(std::tmpfile()), err_(std::tmpfile())
{
    if (!out_ || !err_) throw std::runtime_error("no temporary file for the command's output");
    std::vector<std::string> argv{AVI2BMP};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = EnvironmentWithHome(home);
    const std::vector<char*> argvPointers = Pointers(argv);
    const std::vector<char*> environmentPointers = Pointers(environment);
    std::string terminalName;
    if (standardError == StandardError::Terminal) terminal_ = OpenTerminal(terminalName);
    const std::string diskOptions = "size=" + std::to_string(limits.smallDiskBytes);
    const int out = fileno(out_.get());
    const int err = fileno(err_.get());

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start " + argv[0]);
    if (pid_ == 0)
        BecomeCommand(argvPointers.data(), environmentPointers.data(), out, err,
                      terminal_ >= 0 ? terminalName.c_str() : nullptr, limits, diskOptions.c_str());
}

Avi2bmpRun::~Avi2bmpRun()
{
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
}

void Avi2bmpRun::Signal(int signal) const { ::kill(pid_, signal); }

bool Avi2bmpRun::Pause()
{
    Signal(SIGSTOP);
    int status = 0;
    if (::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status)) return true;
    ended_ = status;
    return false;
}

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
    int status = ended_.value_or(0);
    if (!ended_) ::waitpid(pid_, &status, 0);
    pid_ = -1;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadAll(out_.get());
    if (terminal_ < 0) result.err = ReadAll(err_.get());
    return result;
}

CommandResult RunAvi2bmp(const std::vector<std::string>& arguments, const std::string& home,
                         const CommandLimits& limits)
{
    return Avi2bmpRun(arguments, home, Avi2bmpRun::StandardError::File, limits).Wait();
}

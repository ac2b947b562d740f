/*
 * Starts ffmpeg and ffprobe through posix_spawnp from a list of words and waits for each child to
 * end. Options splits a recipe into words, while File and Input add names unsplit; Start turns the
 * list into an argument array, and ChildSetUp holds the folder and redirections, which take effect
 * in the child alone. RunFfmpeg reports only success, while Probe reads the output to its end
 * before it waits.
 */
#include "FfmpegRun.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace avitest {
namespace {

// One of the CPUs this process may use, a different one run after run, so that test processes
// side by side (ctest -j) do not all wait for the same CPU. The CPU is one of ours: under a
// taskset or a container's cpuset another would be refused.
int OneOfOurCpus()
{
    cpu_set_t ours;
    CPU_ZERO(&ours);
    if (::sched_getaffinity(0, sizeof ours, &ours) != 0 || CPU_COUNT(&ours) == 0)
        throw std::runtime_error("no CPU to hold ffmpeg to");
    // Seeded with the process id, so processes side by side start at different places. With CPUs
    // 2, 5 and 7 allowed and a first turn of 100, 100 % 3 skips one and gives 5; the next call
    // gives 7. skip counts down on allowed CPUs only.
    static std::atomic<unsigned> turn{static_cast<unsigned>(::getpid())};
    unsigned skip = turn++ % static_cast<unsigned>(CPU_COUNT(&ours));
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &ours) && skip-- == 0) return cpu;
    throw std::runtime_error("no CPU to hold ffmpeg to");
}

// What a child process is given besides its arguments: where it runs, and where its output goes.
class ChildSetUp {
public:
    ChildSetUp() { ::posix_spawn_file_actions_init(&actions_); }
    ~ChildSetUp() { ::posix_spawn_file_actions_destroy(&actions_); }
    ChildSetUp(const ChildSetUp&) = delete;
    ChildSetUp& operator=(const ChildSetUp&) = delete;

    void RunIn(const std::string& folder)
    {
        if (!folder.empty()) ::posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
    }
    void OutputTo(int descriptor, int into) { ::posix_spawn_file_actions_adddup2(&actions_, into, descriptor); }
    void Discard(int descriptor)
    {
        ::posix_spawn_file_actions_addopen(&actions_, descriptor, "/dev/null", O_WRONLY, 0);
    }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Starts the program the first word names, looked for on PATH; -1 when it cannot.
pid_t Start(const std::vector<std::string>& words, const ChildSetUp& setUp)
{
    // The pointers lead into words, which must stay unchanged until the spawn returns; the array
    // has to end in a null pointer.
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    if (::posix_spawnp(&child, argv[0], setUp.Actions(), nullptr, argv.data(), environ) != 0) return -1;
    return child;
}

// True when the child ended of itself with status 0.
bool EndedWell(pid_t child)
{
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so only that error is retried.
    // The wait also reaps the child, and one killed by a signal counts as failed.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> Concatenated(std::vector<std::string> first, const std::vector<std::string>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

}  // namespace

FfmpegArguments& FfmpegArguments::Options(const std::string& words)
{
    std::string word;
    // Kept apart from word being empty, so that '' still gives an argument, an empty one.
    bool inWord = false;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const char c = words[at];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words_.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'' || c == '"') {
            // The next quote of the same kind closes it; a backslash in between is an ordinary
            // character. With no such quote this throws, and words already split off stay in the
            // list.
            const std::size_t end = words.find(c, at + 1);
            if (end == std::string::npos) throw std::invalid_argument("an unmatched quote in: " + words);
            word.append(words, at + 1, end - at - 1);
            at = end;
        } else if (c == '\\' && at + 1 < words.size()) {
            word += words[++at];
        } else {
            word += c;
        }
    }
    if (inWord) words_.push_back(word);
    return *this;
}

FfmpegArguments& FfmpegArguments::File(const std::string& name)
{
    words_.push_back(name);
    return *this;
}

FfmpegArguments& FfmpegArguments::Input(const std::string& name) { return File("-i").File(name); }

FfmpegArguments Options(const std::string& words) { return FfmpegArguments().Options(words); }
FfmpegArguments Input(const std::string& name) { return FfmpegArguments().Input(name); }

bool RunFfmpeg(const FfmpegArguments& arguments, const std::string& folder)
{
    // taskset sets the CPU and then becomes ffmpeg, so the status waited for is ffmpeg's own. With
    // -nostdin it leaves the tests' input alone, and -y overwrites a file without asking.
    const std::vector<std::string> command = Concatenated({"taskset", "-c", std::to_string(OneOfOurCpus()), "ffmpeg",
                                                           "-nostdin", "-hide_banner", "-loglevel", "error", "-y"},
                                                          arguments.Words());
    ChildSetUp setUp;
    setUp.RunIn(folder);
    const pid_t child = Start(command, setUp);
    // The test for a started child must come first: waitpid given -1 would wait for any child of
    // this process.
    return child > 0 && EndedWell(child);
}

std::vector<std::string> Probe(const std::string& video, const FfmpegArguments& arguments)
{
    int output[2];
    // Close-on-exec keeps both pipe ends out of the child, except the copy that dup2 makes as its
    // standard output.
    if (::pipe2(output, O_CLOEXEC) != 0) return {};
    ChildSetUp setUp;
    setUp.OutputTo(STDOUT_FILENO, output[1]);
    setUp.Discard(STDERR_FILENO);
    const pid_t child =
        Start(Concatenated(Concatenated({"ffprobe", "-v", "error"}, arguments.Words()), {video}), setUp);
    ::close(output[1]);
    // The parent's write end is closed by now; were it open, read would never report the end.
    // Reading comes before waiting because a child that fills the pipe blocks until someone
    // empties it.
    std::string text;
    char buffer[4096];
    for (ssize_t got; child > 0 && (got = ::read(output[0], buffer, sizeof buffer)) != 0;)
        if (got > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    ::close(output[0]);
    // Only reaps the child: lines printed before a failure are still returned.
    if (child > 0) EndedWell(child);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace avitest

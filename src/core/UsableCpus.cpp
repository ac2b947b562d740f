#include "UsableCpus.h"

#include <sched.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

std::vector<std::string> Lines(const std::string& file)
{
    std::vector<std::string> lines;
    std::ifstream stream(file);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::optional<long long> Number(const std::string& text)
{
    try {
        std::size_t used = 0;
        const long long value = std::stoll(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) { }
    return std::nullopt;
}

std::vector<std::string> Words(const std::string& file)
{
    std::ifstream stream(file);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// The whole CPUs a quota of quota microseconds in every period grants; none for no quota.
std::optional<int> CpusOfQuota(std::optional<long long> quota, std::optional<long long> period)
{
    if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
    return static_cast<int>(std::min<long long>((*quota + *period - 1) / *period, INT_MAX));
}

// cgroup v2: "max 100000", or "150000 100000" for one and a half CPUs.
std::optional<int> QuotaV2(const std::string& folder)
{
    const std::vector<std::string> words = Words(folder + "/cpu.max");
    if (words.size() != 2) return std::nullopt;
    return CpusOfQuota(Number(words[0]), Number(words[1]));
}

// cgroup v1: the quota and its period apart, -1 for no quota.
std::optional<int> QuotaV1(const std::string& folder)
{
    const std::vector<std::string> quota = Words(folder + "/cpu.cfs_quota_us");
    const std::vector<std::string> period = Words(folder + "/cpu.cfs_period_us");
    if (quota.size() != 1 || period.size() != 1) return std::nullopt;
    return CpusOfQuota(Number(quota[0]), Number(period[0]));
}

// A mounted cgroup hierarchy, as a line of mountinfo gives it: "36 25 0:31 / /sys/fs/cgroup/cpu
// rw - cgroup cgroup rw,cpu,cpuacct".
struct CgroupMount {
    std::string root;  // the folder of the hierarchy mounted
    std::string point;
    bool v2 = false;
    std::vector<std::string> controllers;  // of a v1 hierarchy
};

std::vector<CgroupMount> CgroupMounts(const std::string& root)
{
    std::vector<CgroupMount> mounts;
    for (const std::string& line : Lines(root + "/proc/self/mountinfo")) {
        const std::vector<std::string> fields = Split(line, ' ');
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || fields.end() - dash < 4) continue;
        const std::string& type = dash[1];
        if (type != "cgroup" && type != "cgroup2") continue;
        mounts.push_back({fields[3], fields[4], type == "cgroup2", Split(dash[3], ',')});
    }
    return mounts;
}

bool HasCpuController(const std::vector<std::string>& controllers)
{
    return std::find(controllers.begin(), controllers.end(), "cpu") != controllers.end();
}

// The fewest CPUs granted by the process's cgroup of this hierarchy or by any above it within
// the mount, since each level's quota binds all below.
std::optional<int> QuotaAlongPath(const std::string& root, const CgroupMount& mount, const std::string& path)
{
    std::string inside = path;
    if (mount.root != "/") inside = path.starts_with(mount.root) ? path.substr(mount.root.size()) : "";
    if (inside == "/") inside.clear();
    std::optional<int> fewest;
    for (;;) {
        const std::string folder = root + mount.point + inside;
        const std::optional<int> quota = mount.v2 ? QuotaV2(folder) : QuotaV1(folder);
        if (quota) fewest = fewest ? std::min(*fewest, *quota) : *quota;
        const std::size_t slash = inside.find_last_of('/');
        if (slash == std::string::npos) break;
        inside.erase(slash);
    }
    return fewest;
}

// Lines of /proc/self/cgroup: "4:cpu,cpuacct:/user.slice" for v1, "0::/user.slice" for v2.
std::optional<int> QuotaCpus(const std::string& root)
{
    const std::vector<CgroupMount> mounts = CgroupMounts(root);
    std::optional<int> fewest;
    for (const std::string& line : Lines(root + "/proc/self/cgroup")) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        const bool v2 = controllers.empty();
        if (!v2 && !HasCpuController(Split(controllers, ','))) continue;
        for (const CgroupMount& mount : mounts) {
            if (mount.v2 != v2 || (!v2 && !HasCpuController(mount.controllers))) continue;
            if (const std::optional<int> quota = QuotaAlongPath(root, mount, path))
                fewest = fewest ? std::min(*fewest, *quota) : *quota;
        }
    }
    return fewest;
}

// A machine of more CPUs than a cpu_set_t holds refuses the question; its count then stands.
int AffinityCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return static_cast<int>(std::thread::hardware_concurrency());
    return CPU_COUNT(&set);
}

}  // namespace

int UsableCpus() { return UsableCpus(AffinityCpus(), ""); }

int UsableCpus(int affinityCpus, const std::string& root)
{
    const std::optional<int> quota = QuotaCpus(root);
    return std::max(1, quota ? std::min(affinityCpus, *quota) : affinityCpus);
}

// The CPUs a run may keep busy: the affinity, and the cgroup quotas of the hierarchies the
// process is in, as containers and systemd set them.
#include <fstream>

#include "OneCpu.h"
#include "ScratchFolder.h"
#include "UsableCpus.h"

namespace fs = std::filesystem;

namespace {

// In a mountinfo line the fourth field is the part of the hierarchy that is mounted and the fifth
// is where it is mounted; the filesystem type and its options follow the lone dash. For v1 the
// controllers, such as cpu, stand among those last options.
const std::string kV2Mount = "41 31 0:38 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
const std::string kV1CpuMount = "32 31 0:29 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n";
// Has no cpu controller. The v1 quota case lists it ahead of the cpu mount, so taking the first
// cgroup mount found would miss the quota.
const std::string kV1MemoryMount = "35 31 0:32 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";

struct Case {
    std::string what;
    std::string cgroup;  // /proc/self/cgroup
    std::string mountinfo;  // /proc/self/mountinfo
    // Paths are absolute, as the process would see them; the test puts them below a scratch root.
    std::vector<std::pair<std::string, std::string>> files;  // a cgroup file and its text
    int affinity;
    int usable;
};

// Makes the folders above the file first, since a scratch root holds none of proc or sys.
void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(UsableCpus, TheAffinityLessWhatACgroupQuotaGrants)
{
    // A quota divided by its period gives CPUs, rounded up, and the smaller of that and the
    // affinity is expected: 150000 / 100000 is 1.5, so 2 of 6; 800000 / 100000 is 8, so the
    // affinity of 4 stands. In v2 "max", and in v1 -1, sets no limit.
    const std::vector<Case> cases{
        {"no cgroup files at all", "", "", {}, 6, 6},
        {"v2 without a quota",
         "0::/user.slice\n",
         kV2Mount,
         {{"/sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}},
         6,
         6},
        {"v2, one and a half CPUs counts as two",
         "0::/job\n",
         kV2Mount,
         {{"/sys/fs/cgroup/job/cpu.max", "150000 100000\n"}},
         6,
         2},
        {"v2, half a CPU counts as one",
         "0::/job\n",
         kV2Mount,
         {{"/sys/fs/cgroup/job/cpu.max", "50000 100000\n"}},
         6,
         1},
        {"v2, a quota above the affinity",
         "0::/job\n",
         kV2Mount,
         {{"/sys/fs/cgroup/job/cpu.max", "800000 100000\n"}},
         4,
         4},
        {"v2, the folder above binds the one below",
         "0::/a/b\n",
         kV2Mount,
         {{"/sys/fs/cgroup/a/cpu.max", "200000 100000\n"}, {"/sys/fs/cgroup/a/b/cpu.max", "max 100000\n"}},
         8,
         2},
        {"v2 in a container, its own cgroup at the mount's root",
         "0::/\n",
         "41 31 0:38 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n",
         {{"/sys/fs/cgroup/cpu.max", "300000 100000\n"}},
         8,
         3},
        {"v1 with a quota",
         "5:memory:/job\n4:cpu,cpuacct:/job\n",
         kV1MemoryMount + kV1CpuMount,
         {{"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "200000\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
         8,
         2},
        {"v1 without a quota",
         "4:cpu,cpuacct:/job\n",
         kV1CpuMount,
         {{"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "-1\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
         8,
         8},
        {"v1 and v2 side by side, the quota on v1's",
         "4:cpu,cpuacct:/job\n0::/job\n",
         kV1CpuMount + "41 31 0:38 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n",
         {{"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "100000\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
         2,
         1},
        {"a quota's file that says nothing of use",
         "0::/job\n",
         kV2Mount,
         {{"/sys/fs/cgroup/job/cpu.max", "lots\n"}},
         3,
         3},
    };
    for (const Case& c : cases) {
        // A new root for each case, so that no quota file of an earlier case is found by a later
        // one.
        const ScratchFolder root;
        Write(root / "proc/self/cgroup", c.cgroup);
        Write(root / "proc/self/mountinfo", c.mountinfo);
        // Joined as strings because file begins with a slash: the path operator / would drop the
        // root and name the machine's own /sys/fs/cgroup.
        for (const auto& [file, text] : c.files) Write(root.path().string() + file, text);
        EXPECT_EQ(UsableCpus(c.affinity, root.path().string()), c.usable) << c.what;
    }
}

// taskset, or a cpuset, leaves fewer CPUs than the machine has.
TEST(UsableCpus, FollowsTheAffinityOfTheCallingThread)
{
    // Taken before the thread is held to one CPU, to compare with the count afterwards.
    const int all = UsableCpus();
    EXPECT_GE(all, 1);
    {
        // Held only within this block; the count must be back once it ends, so an answer kept from
        // an earlier call would fail on a machine with several usable CPUs.
        const OneCpu held;
        EXPECT_EQ(UsableCpus(), 1);
    }
    EXPECT_EQ(UsableCpus(), all);
}

}  // namespace

#pragma once
// How many CPUs this process may keep busy: those its affinity allows (taskset, a container's
// cpuset), fewer where a cgroup's CPU quota grants less time than that (a container run with
// --cpus, a systemd unit's CPUQuota). The machine's own count says neither.
#include <string>

// At least 1.
int UsableCpus();

// The same for a process allowed affinityCpus CPUs, its cgroup files read under root, which
// stands for "/": root/proc/self/cgroup, root/proc/self/mountinfo and the cgroup folders they
// name. A quota of a fraction of a CPU counts as a whole one.
int UsableCpus(int affinityCpus, const std::string& root);

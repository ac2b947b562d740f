#pragma once
// Holds the calling thread, and so the processes it starts, to the first CPU it may use, as
// taskset -c does, while it lives; the thread's own CPUs come back after.
#include <sched.h>

class OneCpu {
public:
    OneCpu();
    ~OneCpu();
    OneCpu(const OneCpu&) = delete;
    OneCpu& operator=(const OneCpu&) = delete;

private:
    cpu_set_t before_;
};

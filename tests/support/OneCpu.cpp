/*
 * Narrows the thread's affinity mask to the lowest-numbered CPU in it, after saving the whole mask
 * for the destructor to put back.
 */
#include "OneCpu.h"

#include <gtest/gtest.h>

OneCpu::OneCpu()
{
    EXPECT_EQ(::sched_getaffinity(0, sizeof before_, &before_), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before_)) {
            CPU_SET(cpu, &one);
            break;
        }
    EXPECT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
}

OneCpu::~OneCpu() { ::sched_setaffinity(0, sizeof before_, &before_); }

#pragma once
// A broken promise of the code under test is a finding like a crash: abort, so that libFuzzer
// keeps the input and the run fails.
#include <cstdio>
#include <cstdlib>

inline void Require(bool holds, const char* promise)
{
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

#pragma once
// The jobs of one run (the videos of one command), several at a time, so that one job's start
// and end, when its own threads leave cores idle, overlap another's middle; told of in the order
// they were given, each as soon as it and all before it have ended.
#include <functional>
#include <string>

#include "StopAsked.h"

struct BatchJobs {
    int count = 0;
    int atOnce = 1;
    // Jobs of the same place (two videos of one output folder) never run at once: a job waits for
    // an earlier one of its place, so that it ends after it, as one after the other would.
    std::function<std::string(int job)> placeOf;
    // On a thread of the batch's; it must not throw.
    std::function<void(int job)> run;
    // On the calling thread, in the jobs' order, for every job that ran.
    std::function<void(int job)> ended;
};

// Starts the jobs in their order. Once stop is asked, no other job starts; those running end as
// they will, and are told of.
void RunBatch(const BatchJobs& jobs, const StopAsked& stopAsked);

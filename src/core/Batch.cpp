/*
 * Runs a fixed number of jobs on worker threads while the calling thread reports them in order.
 * Workers take job numbers from one shared counter and record each job's state; the caller waits
 * on those states job by job, then joins the workers before returning. One mutex guards the
 * counter, the states and the busy places.
 */
#include "Batch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

enum class JobState { Waiting, Running, Ended, Dropped };

class Batch {
public:
    Batch(const BatchJobs& jobs, const StopAsked& stopAsked)
        : jobs_(jobs), stopAsked_(stopAsked), states_(static_cast<std::size_t>(jobs.count), JobState::Waiting)
    { }

    void Run()
    {
        // With 2 jobs and atOnce 4, two workers start; with no jobs, one starts, finds nothing and
        // ends.
        const int workers = std::clamp(jobs_.atOnce, 1, std::max(jobs_.count, 1));
        // Set before any thread exists, since each worker counts it down under the lock as it
        // leaves.
        workersLeft_ = workers;
        std::vector<std::thread> threads;
        for (int i = 0; i < workers; ++i) threads.emplace_back([this] { Work(); });
        TellInOrder();
        for (std::thread& thread : threads) thread.join();
    }

private:
    // Each worker takes the next job in turn, until none is left or stop is asked.
    void Work()
    {
        std::unique_lock lock(mutex_);
        while (next_ < jobs_.count && !stopAsked_()) {
            const int job = next_++;
            const std::string place = jobs_.placeOf(job);
            // An earlier job of the same place ends in time, so the wait is bounded; it is
            // asked again whenever a job ends.
            changed_.wait(lock, [&] { return !busyPlaces_.contains(place) || stopAsked_(); });
            if (stopAsked_()) {
                SetState(job, JobState::Dropped);
                break;
            }
            busyPlaces_.insert(place);
            SetState(job, JobState::Running);
            // Let go during the job, so that other workers can take and finish theirs meanwhile.
            lock.unlock();
            jobs_.run(job);
            lock.lock();
            busyPlaces_.erase(place);
            SetState(job, JobState::Ended);
        }
        --workersLeft_;
        changed_.notify_all();
    }

    void TellInOrder()
    {
        for (int job = 0; job < jobs_.count; ++job) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] {
                const JobState state = StateOf(job);
                // The last condition covers a job no worker took: its state stays Waiting, so
                // without it this wait would not end.
                return state == JobState::Ended || state == JobState::Dropped || (job >= next_ && workersLeft_ == 0);
            });
            if (StateOf(job) != JobState::Ended) return;
            lock.unlock();
            jobs_.ended(job);
        }
    }

    JobState StateOf(int job) const { return states_[static_cast<std::size_t>(job)]; }

    // Call with mutex_ held: the waiters' conditions read states_ under it.
    void SetState(int job, JobState state)
    {
        states_[static_cast<std::size_t>(job)] = state;
        changed_.notify_all();
    }

    const BatchJobs& jobs_;
    const StopAsked& stopAsked_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<JobState> states_;
    std::set<std::string> busyPlaces_;
    int next_ = 0;
    int workersLeft_ = 0;
};

}  // namespace

void RunBatch(const BatchJobs& jobs, const StopAsked& stopAsked) { Batch(jobs, stopAsked).Run(); }

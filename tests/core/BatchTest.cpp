// The jobs of one run taking turns: how many at once, which must wait for which, the order they
// are told of in, and a stop part-way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "Batch.h"

namespace {

using namespace std::chrono_literals;

// What the jobs of one run did, in the order it happened.
class Journal {
public:
    void Note(const std::string& event)
    {
        const std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    std::vector<std::string> Events()
    {
        const std::lock_guard lock(mutex_);
        return events_;
    }
    // Where event happened, or -1.
    int Place(const std::string& event)
    {
        const std::vector<std::string> events = Events();
        const auto found = std::find(events.begin(), events.end(), event);
        return found == events.end() ? -1 : static_cast<int>(found - events.begin());
    }

private:
    std::mutex mutex_;
    std::vector<std::string> events_;
};

TEST(Batch, TwoAtOnceEachToldInOrderAsSoonAsThoseBeforeHaveEnded)
{
    Journal journal;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::promise<void> secondStarted;
    std::promise<void> firstTold;
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> told;
    bool toldOnCaller = true;

    BatchJobs jobs;
    jobs.count = 5;
    jobs.atOnce = 2;
    jobs.placeOf = [](int job) { return "folder " + std::to_string(job); };
    jobs.run = [&](int job) {
        const int now = ++running;
        for (int most = mostAtOnce; now > most && !mostAtOnce.compare_exchange_weak(most, now);) { }
        if (job == 0 && secondStarted.get_future().wait_for(10s) != std::future_status::ready)
            journal.Note("job 0 ran alone");
        if (job == 1) {
            secondStarted.set_value();
            // Job 1 ends only once job 0 has been told of, which is so only if the telling does
            // not wait for the run's end.
            if (firstTold.get_future().wait_for(10s) != std::future_status::ready) journal.Note("job 0 told late");
        }
        --running;
    };
    jobs.ended = [&](int job) {
        told.push_back(job);
        toldOnCaller = toldOnCaller && std::this_thread::get_id() == caller;
        if (job == 0) firstTold.set_value();
    };
    RunBatch(jobs, [] { return false; });

    EXPECT_EQ(told, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(toldOnCaller);
    EXPECT_EQ(mostAtOnce.load(), 2);
    EXPECT_EQ(journal.Events(), std::vector<std::string>{});
}

// Two videos of one base name write one folder: the second waits, and overwrites the first's
// files as it would one after the other.
TEST(Batch, JobsOfOnePlaceRunOneAfterTheOther)
{
    Journal journal;
    std::promise<void> sameStarted;
    std::future<void> sameStart = sameStarted.get_future();
    BatchJobs jobs;
    jobs.count = 3;
    jobs.atOnce = 2;
    jobs.placeOf = [](int job) { return job == 2 ? "other" : "movie"; };
    jobs.run = [&](int job) {
        journal.Note("start " + std::to_string(job));
        if (job == 1) sameStarted.set_value();
        // Long enough for job 1 to start beside it, were it let.
        if (job == 0) sameStart.wait_for(300ms);
        journal.Note("end " + std::to_string(job));
    };
    std::vector<int> told;
    jobs.ended = [&](int job) { told.push_back(job); };
    RunBatch(jobs, [] { return false; });

    EXPECT_EQ(told, (std::vector<int>{0, 1, 2}));
    EXPECT_LT(journal.Place("end 0"), journal.Place("start 1"));
}

TEST(Batch, AStopStartsNoOtherJobAndTellsOfThoseThatRan)
{
    struct Case {
        std::string what;
        int atOnce;
        std::vector<std::string> places;
        std::vector<int> ran;
    };
    for (const Case& c : std::vector<Case>{
             {"one at a time", 1, {"a", "b", "c", "d"}, {0, 1}},
             {"the next waiting for the same place", 2, {"a", "a", "b"}, {0}},
         }) {
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::vector<int> ran;
        std::vector<int> told;
        BatchJobs jobs;
        jobs.count = static_cast<int>(c.places.size());
        jobs.atOnce = c.atOnce;
        jobs.placeOf = [&](int job) { return c.places[static_cast<std::size_t>(job)]; };
        jobs.run = [&](int job) {
            const std::lock_guard lock(mutex);
            ran.push_back(job);
            if (job == c.ran.back()) stop = true;
        };
        jobs.ended = [&](int job) { told.push_back(job); };
        RunBatch(jobs, [&] { return stop.load(); });
        EXPECT_EQ(ran, c.ran) << c.what;
        EXPECT_EQ(told, c.ran) << c.what;
    }
}

}  // namespace

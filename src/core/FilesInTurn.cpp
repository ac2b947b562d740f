#include "FilesInTurn.h"

bool FilesInTurn::Done(File file)
{
    const std::lock_guard lock(mutex_);
    if (file.turn > failedTurn_) return false;  // the file goes with it
    if (file.written)
        waiting_.emplace(file.turn, std::move(file));
    else
        Fail(file, std::move(file.written).error());
    PlaceWaiting();
    changed_.notify_all();
    return failedTurn_ == INT_MAX;
}

void FilesInTurn::AwaitPlaced(int count)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return next_ >= count || failedTurn_ != INT_MAX; });
}

int FilesInTurn::PlacedCount()
{
    const std::lock_guard lock(mutex_);
    return next_;
}

VideoFault FilesInTurn::FirstFault()
{
    const std::lock_guard lock(mutex_);
    return fault_;
}

// Only a file before the first failed one yet can fail now.
void FilesInTurn::Fail(const File& file, VideoFault fault)
{
    failedTurn_ = file.turn;
    fault_ = std::move(fault);
    fault_.path = file.name;
}

// Files past the first failed one are never placed: those that wait go at once, those still in
// hand when they come.
void FilesInTurn::PlaceWaiting()
{
    for (auto next = waiting_.find(next_); next != waiting_.end() && next_ < failedTurn_; next = waiting_.find(next_)) {
        File& file = next->second;
        if (Expected<void> placed = file.written->MoveIntoPlace(); !placed) {
            Fail(file, std::move(placed).error());
            break;
        }
        placed_(file.index);
        waiting_.erase(next);
        ++next_;
    }
    waiting_.erase(waiting_.lower_bound(failedTurn_), waiting_.end());
}

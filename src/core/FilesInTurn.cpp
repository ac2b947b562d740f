#include "FilesInTurn.h"

#include "EscapedName.h"

namespace {

std::string FaultText(const std::string& name, const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const dib::BmpFileError& error) {
        return "cannot write " + EscapedName(name) + ": " + error.code().message();
    } catch (const std::exception& error) {
        return error.what() + (": " + EscapedName(name));
    } catch (...) {
        return "cannot write " + EscapedName(name);
    }
}

}  // namespace

bool FilesInTurn::Done(File file)
{
    const std::lock_guard lock(mutex_);
    if (file.turn > failedTurn_) return false;  // the file goes with it
    if (file.written)
        waiting_.emplace(file.turn, std::move(file));
    else
        Fail(file);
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

std::string FilesInTurn::Fault()
{
    const std::lock_guard lock(mutex_);
    return fault_;
}

// Only a file before the first failed one yet can fail now.
void FilesInTurn::Fail(const File& file)
{
    failedTurn_ = file.turn;
    fault_ = FaultText(file.name, file.failure);
}

// Files past the first failed one are never placed: those that wait go at once, those still in
// hand when they come.
void FilesInTurn::PlaceWaiting()
{
    for (auto next = waiting_.find(next_); next != waiting_.end() && next_ < failedTurn_; next = waiting_.find(next_)) {
        File& file = next->second;
        try {
            file.written->MoveIntoPlace();
        } catch (...) {
            file.failure = std::current_exception();
            Fail(file);
            break;
        }
        placed_(file.index);
        waiting_.erase(next);
        ++next_;
    }
    waiting_.erase(waiting_.lower_bound(failedTurn_), waiting_.end());
}

#pragma once
// Hands items from one thread to another through a queue of a few places: a producer that runs
// ahead waits, so memory stays bounded however long the run.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

template <class Item> class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) { }

    // Waits for a free place. False once the consumer has given up: the item is not taken.
    bool Push(Item item)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return abandoned_ || items_.size() < capacity_; });
        if (abandoned_) return false;
        items_.push_back(std::move(item));
        changed_.notify_all();
        return true;
    }

    // Waits for an item. Nullopt once the producer has finished and every item is taken, or
    // once one of the consumers has given up.
    std::optional<Item> Pop()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return finished_ || abandoned_ || !items_.empty(); });
        if (items_.empty()) return std::nullopt;
        Item item = std::move(items_.front());
        items_.pop_front();
        changed_.notify_all();
        return item;
    }

    // The producer has nothing more: the consumer still gets what is queued.
    void Finish()
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }

    // The consumers take nothing more: what is queued goes, and the producer stops waiting.
    void Abandon()
    {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
        items_.clear();
        changed_.notify_all();
    }

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    bool finished_ = false;
    bool abandoned_ = false;
};

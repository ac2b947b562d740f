#pragma once
// A result or the fault that kept it from being made, as std::expected<T, VideoFault> has it:
// libstdc++'s own needs a newer compiler than the clang that builds the fuzz targets. The names
// are std::expected's, so that the day it can be used only the type's name changes.
#include <utility>
#include <variant>

#include "VideoFault.h"

template <typename T> class [[nodiscard]] Expected {
public:
    Expected(T value) : held_(std::in_place_index<0>, std::move(value)) { }
    // A fault whose kind is None would read as a result that is missing: say what failed.
    Expected(VideoFault fault) : held_(std::in_place_index<1>, std::move(fault)) { }

    bool has_value() const { return held_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(held_); }
    const T& value() const& { return std::get<0>(held_); }
    T&& value() && { return std::get<0>(std::move(held_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    template <typename U> T value_or(U&& otherwise) const&
    {
        return has_value() ? value() : static_cast<T>(std::forward<U>(otherwise));
    }

    const VideoFault& error() const& { return std::get<1>(held_); }
    VideoFault&& error() && { return std::get<1>(std::move(held_)); }

private:
    std::variant<T, VideoFault> held_;
};

// Done, or the fault that kept it from being done.
template <> class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(VideoFault fault) : fault_(std::move(fault)) { }

    bool has_value() const { return !fault_; }
    explicit operator bool() const { return has_value(); }
    const VideoFault& error() const& { return fault_; }
    VideoFault&& error() && { return std::move(fault_); }

private:
    VideoFault fault_;
};

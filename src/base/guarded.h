#pragma once

#include <mutex>
#include <utility>

namespace tw {

/// A value that can be reached only while its lock is held.
template <class T>
class Guarded {
public:
    /// Holds the lock for as long as it lives.
    template <class Value>
    class Access {
    public:
        Access(std::mutex& mutex, Value& value) : lock_(mutex), value_(value) {}

        Value& operator*() const { return value_; }
        Value* operator->() const { return &value_; }

    private:
        std::lock_guard<std::mutex> lock_;
        Value& value_;
    };

    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}

    [[nodiscard]] Access<T> lock() { return {mutex_, value_}; }
    [[nodiscard]] Access<const T> lock() const { return {mutex_, value_}; }

    [[nodiscard]] T copy() const { return *lock(); }

    /// Stores `value` and returns the earlier one, which is therefore destroyed outside the lock.
    T exchange(T value) { return std::exchange(*lock(), std::move(value)); }

private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace tw

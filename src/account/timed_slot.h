#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "base/guarded.h"

namespace tw::account {

/// Unlike the time of day, this cannot be set back to keep a cached answer fresh.
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

/// The last answer of a query, and whether it is still young enough to use. For any thread.
template <class T>
class TimedSlot {
public:
    TimedSlot(std::chrono::seconds lifetime, SteadyClock clock) : lifetime_(lifetime), clock_(std::move(clock)) {}

    [[nodiscard]] std::optional<T> fresh() const {
        const auto entry = entry_.lock();
        return clock_() - entry->stored_at < lifetime_ ? entry->value : std::nullopt;
    }

    /// Whatever its age.
    [[nodiscard]] std::optional<T> last() const { return entry_.lock()->value; }

    void store(T value) { entry_.exchange({std::move(value), clock_()}); }
    void clear() { entry_.exchange({}); }

private:
    struct Entry {
        std::optional<T> value;
        std::chrono::steady_clock::time_point stored_at;
    };

    std::chrono::seconds lifetime_;
    SteadyClock clock_;
    Guarded<Entry> entry_;
};

}  // namespace tw::account

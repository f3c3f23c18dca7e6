#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "base/result.h"
#include "platform/instance.h"

namespace tw::app {

/// Whether this process owns the user's profile, for as long as it lives: a profile has one writer. Another process
/// owns it when this one could not take it.
class ProfileOwner {
public:
    /// Takes the profile; when another process holds it, asks that one to bring its window forward instead, waiting
    /// at most `wait` for it, and touches nothing of it but the lock, which it only opens. As the owner, answers each
    /// later start by calling `on_second_start` on a thread of its own.
    static Result<ProfileOwner> claim(std::function<void()> on_second_start, Duration wait = platform::kHandOverWait);

    [[nodiscard]] bool owns() const { return lock_ != nullptr; }

    /// Where another process owns the profile but did not answer: what to tell the user, since this start has
    /// nothing to show.
    [[nodiscard]] const std::optional<Error>& unanswered() const { return unanswered_; }

    /// Lets the next start have the profile, as this process is about to end.
    void release();

private:
    std::unique_ptr<platform::ProfileLock> lock_;
    std::unique_ptr<platform::HandOverPoint> hand_over_;
    std::optional<Error> unanswered_;
};

}  // namespace tw::app

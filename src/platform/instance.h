#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "base/time.h"
#include "platform/path.h"

/// One writer per profile: the process that holds a profile's lock owns its files, and a later start on the same
/// profile hands over to it instead of starting too.
namespace tw::platform {

/// The name of the lock in the profile's folder.
inline constexpr std::string_view kProfileLockName = "tidewell.lock";

/// How long a later start waits for the owner: for its hand-over point, which the owner opens just after it has
/// taken the lock, and then for its answer.
inline constexpr Duration kHandOverWait = std::chrono::seconds(4);

/// Held for as long as it lives, and no longer than this process, however the process ends. No child inherits it.
class ProfileLock {
public:
    /// Null when another process holds it. Creates the folder when it is missing.
    static Result<std::unique_ptr<ProfileLock>> take(const Path& folder);
    virtual ~ProfileLock() = default;
};

/// What stands for the profile in `folder` where later starts look for its owner: a name that is valid on the session
/// bus, and the same for the same folder in every version.
std::string profile_key(const Path& folder);

/// Where the owner of a profile answers later starts: on Linux a name on the session bus, where there is one; on
/// Windows a hidden window.
class HandOverPoint {
public:
    /// While it lives, each `hand_over` to `key` calls `on_hand_over` on a thread of its own, once the caller has had
    /// its answer. On Linux it holds the bus name for as long as it lives, and takes it as soon as a process that held
    /// it lets it go. Without a session bus on Linux nothing can reach it, which is no error.
    static Result<std::unique_ptr<HandOverPoint>> open(const std::string& key, std::function<void()> on_hand_over);
    virtual ~HandOverPoint() = default;
};

/// Why a hand-over failed.
struct HandOverError {
    enum class Kind {
        /// Nothing here can reach an owner, as on Linux without a session bus: the lock alone keeps a later start out.
        Unreachable,
        /// No owner opened its hand-over point in time, or the owner went away without answering.
        Absent,
        /// The owner did not answer in time: it is stopped, or it hangs.
        Silent,
    };
    Kind kind;
    std::string text;
};

/// Asks the owner of the profile `key` to bring its window forward, and waits at most `wait` for its point to be
/// there and for its answer. Never takes the point itself. While no owner answers, `lock_is_free` is asked between
/// looks, so that the caller may take the lock of an owner that was ending, or that went away during the call: true
/// ends the wait, as Absent.
Result<void, HandOverError> hand_over(const std::string& key,
                                      Duration wait = kHandOverWait,
                                      const std::function<bool()>& lock_is_free = {});

namespace detail {

/// One try of `hand_over`, which waits at most `wait` for the answer: Absent at once when no owner's point is there,
/// and as soon as the owner goes away during the call.
Result<void, HandOverError> try_hand_over(const std::string& key, Duration wait);

}  // namespace detail

}  // namespace tw::platform

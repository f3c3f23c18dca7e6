#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "platform/path.h"

/// One writer per profile: the process that holds a profile's lock owns its files, and a later start on the same
/// profile hands over to it instead of starting too.
namespace tw::platform {

/// The name of the lock in the profile's folder.
inline constexpr std::string_view kProfileLockName = "tidewell.lock";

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

/// Where the owner of a profile answers later starts: on Linux the session bus, where there is one (as a
/// `GApplication`); on Windows a hidden window.
class HandOverPoint {
public:
    /// While it lives, each `hand_over` to `key` calls `on_hand_over` on a thread of its own. Without a session bus
    /// on Linux nothing can reach it, which is no error.
    static Result<std::unique_ptr<HandOverPoint>> open(const std::string& key, std::function<void()> on_hand_over);
    virtual ~HandOverPoint() = default;
};

/// Asks the owner of the profile `key` to bring its window forward. Fails when it cannot be reached.
Result<void> hand_over(const std::string& key);

}  // namespace tw::platform

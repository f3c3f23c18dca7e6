#include "app/profile_owner.h"

#include "platform/folders.h"
#include "platform/log.h"

namespace tw::app {

using platform::print_error;

Result<ProfileOwner> ProfileOwner::claim(std::function<void()> on_second_start) {
    const auto folder = platform::app_data_dir().value_or(platform::gateway_state_dir());
    const auto key = platform::profile_key(folder);
    ProfileOwner owner;
    const auto lock_file = to_text(folder / to_path(platform::kProfileLockName));
    TW_TRY(owner.lock_, context(platform::ProfileLock::take(folder), lock_file));
    if (!owner.owns()) {
        // Standard error only: the log is the other process's file.
        if (const auto handed = platform::hand_over(key)) {
            print_error("[tidewell] Tidewell already runs for this profile: its window comes forward");
        } else {
            print_error("[tidewell] Tidewell already runs for this profile, and could not be asked to come forward: {}",
                        handed.error());
        }
        return owner;
    }
    if (auto point = platform::HandOverPoint::open(key, std::move(on_second_start))) {
        owner.hand_over_ = std::move(*point);
    } else {
        // The lock still keeps a second writer out; the second start just cannot show this window.
        print_error("[tidewell] later starts cannot reach this one: {}", point.error());
    }
    return owner;
}

void ProfileOwner::release() {
    hand_over_.reset();
    lock_.reset();
}

}  // namespace tw::app

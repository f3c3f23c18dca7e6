#include "app/profile_owner.h"

#include "platform/folders.h"
#include "platform/log.h"

namespace tw::app {
namespace {

using platform::HandOverError;
using platform::print_error;

/// Says on standard error how the hand-over went; where the owner did not answer, returns what the user must be
/// told. Standard error only: the log is the other process's file.
std::optional<Error> tell(const Result<void, HandOverError>& handed) {
    if (handed) {
        print_error("[tidewell] Tidewell already runs for this profile: its window comes forward");
        return std::nullopt;
    }
    if (handed.error().kind == HandOverError::Kind::Unreachable) {
        print_error("[tidewell] Tidewell already runs for this profile, and could not be asked to come forward: {}",
                    handed.error().text);
        return std::nullopt;
    }
    return Error{
        fmt::format("Tidewell already runs for this profile but does not answer ({}). Close that Tidewell, or "
                    "end it in the system's task manager, then start Tidewell again.",
                    handed.error().text)};
}

}  // namespace

Result<ProfileOwner> ProfileOwner::claim(std::function<void()> on_second_start, Duration wait) {
    const auto folder = platform::app_data_dir().value_or(platform::gateway_state_dir());
    const auto key = platform::profile_key(folder);
    ProfileOwner owner;
    const auto lock_file = to_text(folder / to_path(platform::kProfileLockName));
    TW_TRY(owner.lock_, context(platform::ProfileLock::take(folder), lock_file));
    if (!owner.owns()) {
        std::optional<Error> unlockable;
        const auto handed = platform::hand_over(key, wait, [&] {
            auto taken = context(platform::ProfileLock::take(folder), lock_file);
            if (!taken)
                unlockable = std::move(taken).error();
            else
                owner.lock_ = std::move(*taken);
            return unlockable || owner.owns();
        });
        if (unlockable) return tl::unexpected(std::move(*unlockable));
        // An owner that opened no point in all that time may have been ending, as when it was closed just before.
        if (!owner.owns() && !handed && handed.error().kind == HandOverError::Kind::Absent) {
            TW_TRY(owner.lock_, context(platform::ProfileLock::take(folder), lock_file));
        }
        if (!owner.owns()) {
            owner.unanswered_ = tell(handed);
            return owner;
        }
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

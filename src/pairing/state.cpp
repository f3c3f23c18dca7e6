/*
 * Keeps the pairing sessions in one map behind one lock. Callers pass in the current time, and an
 * expired session stops counting as active but stays in the map until one of the removing methods
 * takes it out or a session with its id replaces it.
 */
#include "pairing/state.h"

#include <algorithm>
#include <limits>

namespace tw::pairing {
namespace {

constexpr std::uint64_t kLongestLifetime = 365ULL * 24 * 60 * 60;

bool is_active(const SessionEntry& session, std::uint64_t now_unix) {
    // The expiry second itself is already too late: a session that expires at 100 is active at 99
    // but not at 100.
    return session.expires_at_unix > now_unix;
}

}  // namespace

Result<std::uint64_t> PairingState::insert_session(SessionEntry session,
                                                   std::uint64_t ttl_secs,
                                                   std::uint64_t now_unix) {
    if (session.session_id.empty()) return fail("session_id cannot be empty");
    const auto lifetime = std::clamp<std::uint64_t>(ttl_secs, 1, kLongestLifetime);
    // The sum stops at the largest value instead of wrapping round to a time long past. With
    // `now_unix` 10 below the maximum and a lifetime of 60, only 10 is added.
    const auto expiry = now_unix + std::min(lifetime, std::numeric_limits<std::uint64_t>::max() - now_unix);
    session.expires_at_unix = expiry;
    // The key is a copy because the same call moves the session into the map.
    const auto id = session.session_id;
    sessions_.lock()->insert_or_assign(id, std::move(session));
    return expiry;
}

std::uint64_t PairingState::remove_device_sessions(const Uuid& device_id) {
    return remove_if([&](const SessionEntry& session) { return session.device_id == device_id; });
}

std::uint64_t PairingState::clear_sessions(std::string_view instance_id) {
    return remove_if([&](const SessionEntry& session) { return session.instance_id == instance_id; });
}

std::uint64_t PairingState::cleanup_expired(std::uint64_t now_unix) {
    return remove_if([&](const SessionEntry& session) { return !is_active(session, now_unix); });
}

std::uint64_t PairingState::active_session_count(std::uint64_t now_unix) const {
    return std::ranges::count_if(*sessions_.lock(),
                                 [&](const auto& entry) { return is_active(entry.second, now_unix); });
}

std::uint64_t PairingState::remove_if(FunctionRef<bool(const SessionEntry&)> matches) {
    // The temporary lock lasts until the whole scan is done, so `matches` runs under it and must
    // not call back into this object.
    return std::erase_if(*sessions_.lock(), [&](const auto& entry) { return matches(entry.second); });
}

}  // namespace tw::pairing

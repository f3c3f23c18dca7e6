#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/guarded.h"
#include "base/result.h"
#include "crypto/secret_bytes.h"
#include "pairing/records.h"

namespace tw::pairing {

struct SessionEntry {
    std::string session_id;
    std::string instance_id;
    Uuid device_id;
    std::string device_name;
    std::vector<Capability> capabilities;
    crypto::SecretBytes session_secret;
    std::uint64_t expires_at_unix = 0;  ///< Set by `PairingState`.
};

/// The sessions that phones have been given. They are never written to disk. For any thread.
class PairingState {
public:
    /// Replaces a session of the same id, and returns the expiry. A session lives from one second to a year.
    Result<std::uint64_t> insert_session(SessionEntry session, std::uint64_t ttl_secs, std::uint64_t now_unix);

    // These return how many sessions they removed.
    std::uint64_t remove_device_sessions(const Uuid& device_id);
    std::uint64_t clear_sessions(std::string_view instance_id);
    std::uint64_t cleanup_expired(std::uint64_t now_unix);

    [[nodiscard]] std::uint64_t active_session_count(std::uint64_t now_unix) const;

private:
    std::uint64_t remove_if(FunctionRef<bool(const SessionEntry&)> matches);

    Guarded<std::unordered_map<std::string, SessionEntry>> sessions_;
};

}  // namespace tw::pairing

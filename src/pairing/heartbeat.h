#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "base/time.h"
#include "pairing/commands.h"

namespace tw::pairing {

struct HeartbeatTiming {
    Duration interval = std::chrono::seconds(60);
    Duration probe_limit = std::chrono::seconds(5);
};

/// This machine's IPv4 address on a tailnet, if the `tailscale` program gives one in time.
std::optional<std::string> probe_tailnet_address(Duration time_limit, std::stop_token stop = {});

/// Starts the thread that tells the registry how a phone reaches the pairing server on `port`, and that sweeps out
/// expired sessions. Whether that is a tailnet or the cloud's relay is decided once. `commands` must outlive it.
std::jthread start_pairing_heartbeat(PairingCommands& commands, std::uint16_t port, HeartbeatTiming timing = {});

}  // namespace tw::pairing

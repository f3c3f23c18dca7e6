#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_server.h"
#include "pairing/commands.h"
#include "pairing/gate.h"

namespace tw::pairing {

struct BindAddress {
    std::string ip;
    std::uint16_t port = 0;  ///< With 0 the system picks one.

    /// Only "IPv4:port" or "[IPv6]:port"; no host names.
    static std::optional<BindAddress> parse(std::string_view text);
    [[nodiscard]] std::string text() const;
};

/// What a caller of the pairing server may hold. Anyone on the network can call, so these keep callers who say nothing
/// from holding off a phone, or the rest of the program from its files.
struct CallerLimits {
    Duration head_timeout = std::chrono::seconds(5);
    Duration io_timeout = std::chrono::seconds(10);  ///< For the whole request, and again for the answer.
    std::size_t connections = 256;                   ///< Those beyond are closed at once.
};

/// What a phone talks to: "GET /pair/health" and "POST /pair/initiate". It refuses web pages and, while `gate` is
/// closed, pairings; it cannot tell one phone from another (docs/security.md). It serves until it is destroyed.
class PairingServer {
public:
    /// Binds exactly `address`. `commands` and `gate` must outlive the server.
    static PairingResult<std::unique_ptr<PairingServer>> start(PairingCommands& commands,
                                                               const PairingGate& gate,
                                                               const BindAddress& address,
                                                               const CallerLimits& limits = {});
    ~PairingServer();

    /// With the port that was really bound.
    [[nodiscard]] BindAddress address() const { return {ip_, port_}; }

private:
    PairingServer(PairingCommands& commands, const PairingGate& gate, const BindAddress& address)
        : commands_(commands), gate_(gate), ip_(address.ip), port_(address.port) {}

    net::HttpResponse answer(const net::IncomingRequest& request);

    PairingCommands& commands_;
    const PairingGate& gate_;
    const std::string ip_;
    std::atomic<std::uint16_t> port_;
    std::unique_ptr<net::HttpServer> http_;
};

}  // namespace tw::pairing

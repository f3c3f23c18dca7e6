/*
 * Starts pairing in the order restore, listen, heartbeat, and stops the heartbeat before the
 * server. A failed restore does not keep the server from starting, but without a server there is
 * no heartbeat.
 */
#include "pairing/service.h"

#include "pairing/heartbeat.h"
#include "platform/environment.h"
#include "platform/log.h"
#include "platform/system.h"

namespace tw::pairing {
namespace {

using platform::print_error;

// A setting that `BindAddress::parse` refuses is treated like an unset one: all IPv4 interfaces,
// on a port that the system picks.
BindAddress chosen_address() {
    const auto setting = platform::get_env("TW_PAIRING_BIND").value_or("");
    return BindAddress::parse(setting).value_or(BindAddress{"0.0.0.0", 0});
}

}  // namespace

void PairingService::start() {
    const auto restored = commands_.restore_pairing_identity();
    if (!restored && restored.error().kind != PairingError::Kind::NoDataFolder) {
        print_error("[tidewell] could not restore pairing identity: {} — pairing will require re-register",
                    restored.error().text);
    }

    auto server = PairingServer::start(commands_, gate_, chosen_address());
    if (!server) {
        print_error("[tidewell] pairing HTTP server FAILED to bind: {} — phone pairing disabled", server.error().text);
        return;
    }
    server_ = std::move(*server);
    const auto bound = server_->address();
    print_error("[tidewell] pairing HTTP server listening on {} (PID {})", bound.text(), platform::process_id());
    heartbeat_ = start_pairing_heartbeat(commands_, bound.port);
}

void PairingService::stop() {
    // Assigning an empty `jthread` requests the old thread's stop and joins it, so the heartbeat
    // has ended before the server goes.
    heartbeat_ = {};
    server_.reset();
}

}  // namespace tw::pairing

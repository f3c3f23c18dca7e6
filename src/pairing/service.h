#pragma once

#include <memory>
#include <thread>

#include "pairing/commands.h"
#include "pairing/gate.h"
#include "pairing/server.h"

namespace tw::pairing {

/// Pairing's background work in the desktop application: the server and the heartbeat. For the main thread only.
class PairingService {
public:
    explicit PairingService(PairingCommands& commands) : commands_(commands) {}

    /// Restores the registration, and listens where `TW_PAIRING_BIND` says or else on every interface. A step that
    /// fails is logged.
    void start();

    /// Prompt, once the stop token of the commands has been triggered. Harmless when nothing runs.
    void stop();

    /// What the pairing panel holds open while it is shown; `tw_initiate_pair` does not pass it.
    PairingGate& gate() { return gate_; }

private:
    PairingCommands& commands_;
    PairingGate gate_;
    std::unique_ptr<PairingServer> server_;
    std::jthread heartbeat_;
};

}  // namespace tw::pairing

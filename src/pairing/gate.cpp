#include "pairing/gate.h"

namespace tw::pairing {

PairingGate PairingGate::always_open() {
    return PairingGate(Always{});
}

void PairingGate::hold_open() {
    open_until_.exchange(clock_() + grace_);
}

bool PairingGate::is_open() const {
    if (always_open_) return true;
    const auto until = open_until_.copy();
    return until && clock_() < *until;
}

}  // namespace tw::pairing

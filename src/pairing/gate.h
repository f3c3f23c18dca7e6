#pragma once

#include <optional>

#include "base/guarded.h"
#include "base/time.h"

namespace tw::pairing {

/// When a phone may pair over the network. In the desktop, while the user has the pairing panel on the screen and for
/// a few minutes after; in `tidewell-pair`, for as long as it runs, since starting it is the user's act. For any
/// thread.
class PairingGate {
public:
    static constexpr Duration kGrace = std::chrono::minutes(5);

    /// Closed until the first `hold_open`.
    explicit PairingGate(Duration grace = kGrace, Clock clock = now) : grace_(grace), clock_(std::move(clock)) {}

    static PairingGate always_open();

    /// Opens the gate, or keeps it open, until `grace` from now.
    void hold_open();

    [[nodiscard]] bool is_open() const;

private:
    struct Always {};
    explicit PairingGate(Always /*unused*/) : always_open_(true), grace_(0), clock_(now) {}

    const bool always_open_ = false;
    const Duration grace_;
    const Clock clock_;
    Guarded<std::optional<Instant>> open_until_;
};

}  // namespace tw::pairing

#pragma once

#include <cstdint>

#include "base/time.h"

namespace tw::account {

struct SettleTimes {
    Duration ready = std::chrono::seconds(15);   ///< For the first answer.
    Duration stable = std::chrono::seconds(13);  ///< For the row of answers; also counted from the start.
    Duration pause = std::chrono::milliseconds(250);
};

/// A running gateway reloads when its configuration is written, and is briefly away. This waits until it has answered
/// several times in a row; giving up is only logged. Returns at once when no gateway is running.
void settle_gateway(std::uint16_t port, const SettleTimes& times = {});

}  // namespace tw::account

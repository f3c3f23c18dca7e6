#pragma once

#include <cstdint>

#include "base/result.h"

namespace tw::gateway {

/// Ends the user's processes that listen on the port, with their descendants. Fails when one is left afterwards.
Result<void> kill_orphan_holding_port(std::uint16_t port);

}  // namespace tw::gateway

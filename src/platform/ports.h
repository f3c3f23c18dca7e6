#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "base/time.h"
#include "platform/system.h"

namespace tw::platform {

/// Whether something accepts a TCP connection on 127.0.0.1 at `port`. The connection is closed at once.
Result<void> probe_loopback_port(std::uint16_t port, Duration time_limit);

/// The processes that listen on exactly this TCP port, at any address; on Linux, only the user's own.
Result<std::vector<ProcessId>> listeners_on_port(std::uint16_t port);

}  // namespace tw::platform

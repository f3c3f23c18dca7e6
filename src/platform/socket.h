#pragma once

#include <cstdint>

#include "base/time.h"

namespace tw::platform {

/// A connected socket that the caller owns.
using SocketHandle = std::uintptr_t;

enum class SocketUse { Read, Write };

/// Whether, within `time_limit`, that use of the socket would no longer block. A broken connection never blocks.
bool await_socket(SocketHandle socket, SocketUse use, Duration time_limit);

/// Tells the peer that nothing more will be written. Reading goes on.
void finish_sending(SocketHandle socket);

}  // namespace tw::platform

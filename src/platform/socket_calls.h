#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "platform/socket.h"

/// The system calls beneath `TcpConnection`, one set for each system. For this folder only.
namespace tw::platform::socket_calls {

/// How many bytes one call moved; none when it would have had to wait.
using Moved = Result<std::optional<std::size_t>>;

Moved send_now(SocketHandle socket, std::string_view bytes);
Moved receive_now(SocketHandle socket, char* buffer, std::size_t size);

/// The system's failure for a wait that ran out.
tl::unexpected<Error> timed_out();

}  // namespace tw::platform::socket_calls

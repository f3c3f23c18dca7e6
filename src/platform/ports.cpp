#include "platform/ports.h"

#include "platform/socket.h"

namespace tw::platform {

Result<void> probe_loopback_port(std::uint16_t port, Duration time_limit) {
    TW_CHECK(TcpConnection::open(kLoopback, port, time_limit));
    return {};
}

}  // namespace tw::platform

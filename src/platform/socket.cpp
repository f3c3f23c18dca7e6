#include "platform/socket.h"

#include "platform/socket_calls.h"

namespace tw::platform {

Result<void> TcpConnection::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        if (!await_socket(handle_, SocketUse::Write, time_limit_)) return socket_calls::timed_out();
        TW_TRY(const auto sent, socket_calls::send_now(handle_, bytes));
        if (!sent) continue;
        if (*sent == 0) return fail("failed to write whole buffer");
        bytes.remove_prefix(*sent);
    }
    return {};
}

bool TcpConnection::is_readable_within(Duration limit) const {
    return await_socket(handle_, SocketUse::Read, limit);
}

Result<std::string> TcpConnection::read_some(std::size_t size) {
    std::string bytes(size, '\0');
    for (;;) {
        if (!await_socket(handle_, SocketUse::Read, time_limit_)) return socket_calls::timed_out();
        TW_TRY(const auto received, socket_calls::receive_now(handle_, bytes.data(), size));
        if (!received) continue;
        bytes.resize(*received);
        return bytes;
    }
}

}  // namespace tw::platform

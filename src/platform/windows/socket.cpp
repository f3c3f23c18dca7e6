#include "platform/socket.h"

#include <winsock2.h>

#include <cstring>
#include <utility>

#include "platform/windows/win32.h"

namespace tw::platform {

bool await_socket(SocketHandle socket, SocketUse use, Duration time_limit) {
    WSAPOLLFD watched{socket, use == SocketUse::Read ? short{POLLRDNORM} : short{POLLWRNORM}, 0};
    return WSAPoll(&watched, 1, static_cast<int>(time_limit.count())) != 0;
}

void finish_sending(SocketHandle socket) {
    shutdown(socket, SD_SEND);
}

Result<TcpConnection> TcpConnection::open(const Ipv4& address, std::uint16_t port, Duration time_limit) {
    WSADATA version{};
    if (const int error = WSAStartup(MAKEWORD(2, 2), &version); error != 0) return fail_win32(error);
    // From here on the object owns the socket and the start of Winsock, and gives both back.
    TcpConnection connection(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), time_limit);
    if (connection.handle_ == INVALID_SOCKET) return fail_win32(WSAGetLastError());

    u_long non_blocking = 1;
    ioctlsocket(connection.handle_, FIONBIO, &non_blocking);
    sockaddr_in target{.sin_family = AF_INET, .sin_port = htons(port)};
    std::memcpy(&target.sin_addr, address.data(), address.size());
    if (connect(connection.handle_, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) return connection;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return fail_win32(WSAGetLastError());

    fd_set connected{1, {connection.handle_}};
    fd_set refused = connected;
    timeval limit{static_cast<long>(time_limit.count() / 1000), static_cast<long>(time_limit.count() % 1000 * 1000)};
    if (select(0, nullptr, &connected, &refused, &limit) <= 0) return fail_win32(WSAETIMEDOUT);
    if (refused.fd_count != 0) return fail_win32(WSAECONNREFUSED);
    return connection;
}

TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)), time_limit_(other.time_limit_) {
    // The moved-from object still gives back its start of Winsock.
    WSADATA version{};
    WSAStartup(MAKEWORD(2, 2), &version);
}

TcpConnection::~TcpConnection() {
    if (handle_ != kClosed) closesocket(handle_);
    WSACleanup();
}

Result<void> TcpConnection::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        if (!await_socket(handle_, SocketUse::Write, time_limit_)) return fail_win32(WSAETIMEDOUT);
        const int sent = ::send(handle_, bytes.data(), static_cast<int>(bytes.size()), 0);
        if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (sent == SOCKET_ERROR) return fail_win32(WSAGetLastError());
        if (sent == 0) return fail("failed to write whole buffer");
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

Result<std::string> TcpConnection::read_some(std::size_t size) {
    std::string bytes(size, '\0');
    for (;;) {
        if (!await_socket(handle_, SocketUse::Read, time_limit_)) return fail_win32(WSAETIMEDOUT);
        const int received = ::recv(handle_, bytes.data(), static_cast<int>(size), 0);
        if (received == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (received == SOCKET_ERROR) return fail_win32(WSAGetLastError());
        bytes.resize(static_cast<std::size_t>(received));
        return bytes;
    }
}

}  // namespace tw::platform

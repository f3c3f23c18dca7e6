#include "platform/socket.h"

#include <winsock2.h>
// After winsock2.h.
#include <mstcpip.h>

#include <cstring>
#include <utility>

#include "platform/socket_calls.h"
#include "platform/windows/win32.h"

namespace tw::platform {

namespace {

/// Windows answers a refused SYN by sending it again for some 2 s, where other systems give up at once: a probe of a
/// loopback port that nobody listens on would time out rather than be refused. A system that cannot be told otherwise
/// (before Windows 10 1709) keeps its way.
void refuse_at_once(SOCKET socket) {
    TCP_INITIAL_RTO_PARAMETERS parameters{.Rtt = TCP_INITIAL_RTO_UNSPECIFIED_RTT,
                                          .MaxSynRetransmissions = TCP_INITIAL_RTO_NO_SYN_RETRANSMISSIONS};
    DWORD returned = 0;
    WSAIoctl(socket, SIO_TCP_INITIAL_RTO, &parameters, sizeof parameters, nullptr, 0, &returned, nullptr, nullptr);
}

}  // namespace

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
    if (address[0] == kLoopback[0]) refuse_at_once(connection.handle_);
    sockaddr_in target{.sin_family = AF_INET, .sin_port = htons(port)};
    std::memcpy(&target.sin_addr, address.data(), address.size());
    if (connect(connection.handle_, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) return connection;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return fail_win32(WSAGetLastError());

    fd_set connected{1, {connection.handle_}};
    fd_set refused = connected;
    timeval limit{static_cast<long>(time_limit.count() / 1000), static_cast<long>(time_limit.count() % 1000 * 1000)};
    if (select(0, nullptr, &connected, &refused, &limit) <= 0) return socket_calls::timed_out();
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

namespace socket_calls {

Moved send_now(SocketHandle socket, std::string_view bytes) {
    const int sent = ::send(socket, bytes.data(), static_cast<int>(bytes.size()), 0);
    if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return std::nullopt;
    if (sent == SOCKET_ERROR) return fail_win32(WSAGetLastError());
    return static_cast<std::size_t>(sent);
}

Moved receive_now(SocketHandle socket, char* buffer, std::size_t size) {
    const int received = ::recv(socket, buffer, static_cast<int>(size), 0);
    if (received == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return std::nullopt;
    if (received == SOCKET_ERROR) return fail_win32(WSAGetLastError());
    return static_cast<std::size_t>(received);
}

tl::unexpected<Error> timed_out() {
    return fail_win32(WSAETIMEDOUT);
}

}  // namespace socket_calls

}  // namespace tw::platform

#include "platform/socket.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>
#include <utility>

#include "platform/posix/descriptor.h"
#include "platform/socket_calls.h"

namespace tw::platform {
namespace {

int descriptor_of(SocketHandle socket) {
    return static_cast<int>(socket);
}

}  // namespace

bool await_socket(SocketHandle socket, SocketUse use, Duration time_limit) {
    pollfd watched{descriptor_of(socket), use == SocketUse::Read ? short{POLLIN} : short{POLLOUT}, 0};
    return uninterrupted([&] { return poll(&watched, 1, static_cast<int>(time_limit.count())); }) != 0;
}

void finish_sending(SocketHandle socket) {
    shutdown(descriptor_of(socket), SHUT_WR);
}

Result<TcpConnection> TcpConnection::open(const Ipv4& address, std::uint16_t port, Duration time_limit) {
    Descriptor connection(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!connection) return fail_errno();
    sockaddr_in target{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {}};
    std::memcpy(&target.sin_addr, address.data(), address.size());
    if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        if (errno != EINPROGRESS) return fail_errno();
        if (!await_socket(connection.get(), SocketUse::Write, time_limit)) return socket_calls::timed_out();
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(connection.get(), SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) return fail_errno(error);
    }
    return TcpConnection(static_cast<SocketHandle>(connection.release()), time_limit);
}

TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)), time_limit_(other.time_limit_) {}

TcpConnection::~TcpConnection() {
    if (handle_ != kClosed) ::close(descriptor_of(handle_));
}

namespace socket_calls {

Moved send_now(SocketHandle socket, std::string_view bytes) {
    const auto sent =
        uninterrupted([&] { return ::send(descriptor_of(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL); });
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
    if (sent < 0) return fail_errno();
    return static_cast<std::size_t>(sent);
}

Moved receive_now(SocketHandle socket, char* buffer, std::size_t size) {
    const auto received = uninterrupted([&] { return ::recv(descriptor_of(socket), buffer, size, 0); });
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
    if (received < 0) return fail_errno();
    return static_cast<std::size_t>(received);
}

tl::unexpected<Error> timed_out() {
    return fail_errno(ETIMEDOUT);
}

}  // namespace socket_calls

}  // namespace tw::platform

#include "platform/socket.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>
#include <utility>

#include "platform/posix/descriptor.h"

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
        if (!await_socket(connection.get(), SocketUse::Write, time_limit)) return fail_errno(ETIMEDOUT);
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

Result<void> TcpConnection::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        if (!await_socket(handle_, SocketUse::Write, time_limit_)) return fail_errno(ETIMEDOUT);
        const auto sent =
            uninterrupted([&] { return ::send(descriptor_of(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL); });
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (sent < 0) return fail_errno();
        if (sent == 0) return fail("failed to write whole buffer");
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

Result<std::string> TcpConnection::read_some(std::size_t size) {
    std::string bytes(size, '\0');
    for (;;) {
        if (!await_socket(handle_, SocketUse::Read, time_limit_)) return fail_errno(ETIMEDOUT);
        const auto received = uninterrupted([&] { return ::recv(descriptor_of(handle_), bytes.data(), size, 0); });
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (received < 0) return fail_errno();
        bytes.resize(static_cast<std::size_t>(received));
        return bytes;
    }
}

}  // namespace tw::platform

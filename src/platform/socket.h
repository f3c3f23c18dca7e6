#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/time.h"
#include "platform/ip_address.h"

namespace tw::platform {

/// A connected socket that the caller owns.
using SocketHandle = std::uintptr_t;

enum class SocketUse { Read, Write };

/// Whether, within `time_limit`, that use of the socket would no longer block. A broken connection never blocks.
bool await_socket(SocketHandle socket, SocketUse use, Duration time_limit);

/// Tells the peer that nothing more will be written. Reading goes on.
void finish_sending(SocketHandle socket);

/// A TCP connection to an IPv4 address, closed with the object. Each wait, for the connection, for room to write or
/// for bytes to read, lasts at most the time limit that it was opened with.
class TcpConnection {
public:
    static Result<TcpConnection> open(const Ipv4& address, std::uint16_t port, Duration time_limit);

    TcpConnection(TcpConnection&& other) noexcept;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;
    TcpConnection& operator=(TcpConnection&&) = delete;
    ~TcpConnection();

    /// Writes all of `bytes`.
    Result<void> write_all(std::string_view bytes);

    /// At most `size` bytes, as soon as there are any; none once the peer has finished sending.
    Result<std::string> read_some(std::size_t size);

    /// Whether, within `limit`, a read would no longer block: bytes have come, or the peer has finished or broken off.
    [[nodiscard]] bool is_readable_within(Duration limit) const;

private:
    TcpConnection(SocketHandle handle, Duration time_limit) : handle_(handle), time_limit_(time_limit) {}

    /// The value that the systems give for no socket.
    static constexpr SocketHandle kClosed = ~SocketHandle{0};

    SocketHandle handle_;
    Duration time_limit_;
};

}  // namespace tw::platform

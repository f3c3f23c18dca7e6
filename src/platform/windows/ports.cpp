#include "platform/ports.h"

#include <winsock2.h>

#include <ws2tcpip.h>

// After <ws2tcpip.h>, without which it leaves out the IPv6 tables.
#include <iphlpapi.h>

#include <set>
#include <span>

#include "platform/windows/win32.h"

namespace tw::platform {
namespace {

/// 0 is no process and 4 is the kernel, which listens on behalf of services.
constexpr ProcessId kLastSystemId = 4;

Result<void> connect_within(SOCKET connection, std::uint16_t port, Duration time_limit) {
    u_long non_blocking = 1;
    ioctlsocket(connection, FIONBIO, &non_blocking);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port)};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return {};
    if (WSAGetLastError() != WSAEWOULDBLOCK) return fail_win32(WSAGetLastError());

    fd_set connected{1, {connection}};
    fd_set refused = connected;
    timeval limit{static_cast<long>(time_limit.count() / 1000), static_cast<long>(time_limit.count() % 1000 * 1000)};
    if (select(0, nullptr, &connected, &refused, &limit) <= 0) return fail_win32(WSAETIMEDOUT);
    if (refused.fd_count != 0) return fail_win32(WSAECONNREFUSED);
    return {};
}

template <class Table>
Result<void> add_listeners(std::set<ProcessId>& listeners, ULONG family, std::uint16_t port) {
    std::vector<std::byte> buffer;
    DWORD size = sizeof(Table);
    DWORD outcome = ERROR_INSUFFICIENT_BUFFER;
    // The table may grow between learning its size and reading it.
    while (outcome == ERROR_INSUFFICIENT_BUFFER) {
        buffer.resize(size);
        outcome = GetExtendedTcpTable(buffer.data(), &size, FALSE, family, TCP_TABLE_OWNER_PID_LISTENER, 0);
    }
    if (outcome == ERROR_NOT_SUPPORTED) return {};  // IPv6 is switched off.
    if (outcome != NO_ERROR) return fail_win32(outcome);

    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    for (const auto& row : std::span(&table->table[0], table->dwNumEntries)) {
        const bool on_port = ntohs(static_cast<u_short>(row.dwLocalPort)) == port;
        if (on_port && row.dwOwningPid > kLastSystemId) listeners.insert(row.dwOwningPid);
    }
    return {};
}

}  // namespace

Result<void> probe_loopback_port(std::uint16_t port, Duration time_limit) {
    WSADATA version{};
    if (const int error = WSAStartup(MAKEWORD(2, 2), &version); error != 0) return fail_win32(error);
    const SOCKET connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    auto probed =
        connection == INVALID_SOCKET ? fail_win32(WSAGetLastError()) : connect_within(connection, port, time_limit);
    closesocket(connection);
    WSACleanup();
    return probed;
}

Result<std::vector<ProcessId>> listeners_on_port(std::uint16_t port) {
    std::set<ProcessId> listeners;
    TW_CHECK(add_listeners<MIB_TCPTABLE_OWNER_PID>(listeners, AF_INET, port));
    TW_CHECK(add_listeners<MIB_TCP6TABLE_OWNER_PID>(listeners, AF_INET6, port));
    return std::vector(listeners.begin(), listeners.end());
}

}  // namespace tw::platform

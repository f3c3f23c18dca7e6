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

Result<std::vector<ProcessId>> listeners_on_port(std::uint16_t port) {
    std::set<ProcessId> listeners;
    TW_CHECK(add_listeners<MIB_TCPTABLE_OWNER_PID>(listeners, AF_INET, port));
    TW_CHECK(add_listeners<MIB_TCP6TABLE_OWNER_PID>(listeners, AF_INET6, port));
    return std::vector(listeners.begin(), listeners.end());
}

}  // namespace tw::platform

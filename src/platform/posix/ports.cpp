/*
 * Finds the processes listening on a TCP port by joining two views of /proc: the socket tables
 * give the inodes of listening sockets, and each process's descriptor links show whether it holds
 * one. A process whose descriptors cannot be listed is passed over.
 */
#include "platform/ports.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "platform/files.h"
#include "platform/process_table.h"

namespace tw::platform {
namespace {

/// The sockets listening on `port`, named as the links under /proc/ID/fd name them.
Result<std::set<std::string>> listening_sockets(std::uint16_t port) {
    constexpr std::size_t kLocalAddress = 1;
    constexpr std::size_t kState = 3;
    constexpr std::size_t kInode = 9;
    constexpr std::string_view kListening = "0A";

    std::set<std::string> sockets;
    // The tables write ports as four upper-case hex digits, so 8080 becomes ":1F90".
    const auto suffix = fmt::format(":{:04X}", port);
    for (const char* file : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        TW_TRY(const auto table, context(read_if_present(file), file));
        if (!table) continue;
        for (const auto row : split_lines(*table)) {
            auto fields = split(row, ' ');
            // Padding between columns splits into empty fields, which would shift the indexes
            // above.
            std::erase(fields, "");
            if (fields.size() > kInode && fields[kState] == kListening && fields[kLocalAddress].ends_with(suffix)) {
                sockets.insert(fmt::format("socket:[{}]", fields[kInode]));
            }
        }
    }
    return sockets;
}

bool holds_any(ProcessId id, const std::set<std::string>& sockets) {
    const auto descriptors = list_folder(fmt::format("/proc/{}/fd", id));
    return descriptors && std::ranges::any_of(*descriptors, [&](const Path& descriptor) {
               // A descriptor may close after the listing; the failed read then gives an empty
               // path, which matches no socket.
               std::error_code ignored;
               return sockets.contains(std::filesystem::read_symlink(descriptor, ignored).native());
           });
}

}  // namespace

Result<std::vector<ProcessId>> listeners_on_port(std::uint16_t port) {
    TW_TRY(const auto sockets, listening_sockets(port));
    std::vector<ProcessId> listeners;
    if (sockets.empty()) return listeners;
    TW_TRY(const auto programs, running_programs());
    for (const auto& program : programs) {
        if (holds_any(program.id, sockets)) listeners.push_back(program.id);
    }
    return listeners;
}

}  // namespace tw::platform

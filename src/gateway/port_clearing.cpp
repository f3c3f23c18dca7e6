#include "gateway/port_clearing.h"

#include <fmt/ranges.h>

#include <thread>

#include "platform/log.h"
#include "platform/ports.h"
#include "platform/process_table.h"

namespace tw::gateway {
namespace {

using namespace std::chrono_literals;

constexpr Duration kReleaseLimit = 500ms;
constexpr Duration kReleasePoll = 20ms;

void report(const std::string& message) {
    platform::write_log_line(message);
    platform::print_error("[tidewell] {}", message);
}

/// Asks the port itself: a dying process leaves the process table before it lets go of its sockets.
bool await_release(std::uint16_t port) {
    for (Duration waited{}; platform::probe_loopback_port(port, kReleasePoll); waited += kReleasePoll) {
        if (waited >= kReleaseLimit) return false;
        std::this_thread::sleep_for(kReleasePoll);
    }
    return true;
}

}  // namespace

Result<void> kill_orphan_holding_port(std::uint16_t port) {
    const auto orphans = context(platform::listeners_on_port(port), "netstat failed");
    if (!orphans) {
        platform::write_log_line(orphans.error().text);
        return fail(orphans.error().text);
    }
    platform::log_line("Lesson 462: scanned port {} — found {} orphan(s): {}", port, orphans->size(), *orphans);
    if (orphans->empty()) return {};

    platform::print_error(
        "[tidewell] Lesson 462: found {} orphan(s) holding port {}: {}", orphans->size(), port, *orphans);
    for (const auto id : *orphans) {
        const auto killed = platform::kill_process_tree(id);
        report(killed ? fmt::format("Lesson 462: killed orphan pid {} (port {})", id, port)
                      : fmt::format("Lesson 462: taskkill pid {} failed: {}", id, killed.error()));
    }
    if (await_release(port)) return {};

    auto message = fmt::format("Lesson 462 VERIFY FAILED: port {} still bound after kill attempt. Lines: {}",
                               port,
                               platform::listeners_on_port(port).value_or(*orphans));
    report(message);
    return fail(std::move(message));
}

}  // namespace tw::gateway

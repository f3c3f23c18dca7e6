/*
 * Holds a caller back after a configuration write until the gateway answers steadily again.
 * `settle_gateway` leaves at once when nothing accepts a connection on the port; otherwise it
 * waits for a first answer and then for an unbroken row of them. Both waits are measured against
 * one start time. Neither reports failure to the caller: a timeout ends in log lines and messages.
 */
#include "account/settle.h"

#include <thread>

#include "gateway/probe.h"
#include "platform/log.h"
#include "platform/ports.h"

namespace tw::account {
namespace {

using platform::log_line;
using platform::print_error;
using std::chrono::steady_clock;

// Six answers have five pauses between them, so with the default pause of 250 ms the row covers at
// least 1.25 s.
constexpr int kAnswersInARow = 6;
constexpr Duration kConnectTimeout{300};
constexpr Duration kProbeTimeout{750};

bool becomes_ready(std::uint16_t port, Duration timeout) {
    const auto ready = gateway::wait_for_gateway_ready(port, timeout);
    if (ready) return true;
    log_line(
        "nimbra_login: wait_for_gateway_ready TIMEOUT ({}); login still succeeds but VavoRodo click may need a retry",
        ready.error());
    print_error(
        "[tidewell] nimbra_login: WARNING — wait_for_gateway_ready timeout ({}); gateway may still be reloading",
        ready.error());
    return false;
}

// The window runs from `start`, which is taken before the first answer: with the default 13 s, a
// gateway that first answers after 10 s has 3 s left for its row. The deadline is checked before
// each probe, so one begun just in time may still run past it.
bool stays_ready(std::uint16_t port, steady_clock::time_point start, const SettleTimes& times) {
    for (int answers = 0; steady_clock::now() < start + times.stable; std::this_thread::sleep_for(times.pause)) {
        if (const auto probe = gateway::probe_gateway_http(gateway::gateway_url(port), kProbeTimeout); !probe) {
            log_line(
                "nimbra_login: stable-window probe failed at consecutive_ok={} ({}); reset and re-poll (rel likely "
                "fired mid-window)",
                answers,
                probe.error());
            // Only an unbroken row counts: after five answers and a miss, six more are needed.
            answers = 0;
        } else if (++answers == kAnswersInARow) {
            log_line("nimbra_login: stable-window OK ({}/{} consecutive probes) after {} — gateway stable",
                     answers,
                     kAnswersInARow,
                     format_duration(steady_clock::now() - start));
            return true;
        }
    }
    log_line("nimbra_login: stable-window incomplete after {}; login continues but VavoRodo click may retry",
             format_duration(steady_clock::now() - start));
    return false;
}

}  // namespace

void settle_gateway(std::uint16_t port, const SettleTimes& times) {
    if (!platform::probe_loopback_port(port, kConnectTimeout)) return;

    print_error("[tidewell] nimbra_login: post-write gateway settle (Lesson 483, 15s ceiling + 1.5s stable)");
    log_line(
        "nimbra_login: post-write gateway settle (wait_for_gateway_ready 15s + 1.5s stable) — vavorodo.json was just "
        "modified; gateway is hot-reloading Nimbra provider");
    const auto start = steady_clock::now();
    if (becomes_ready(port, times.ready) && stays_ready(port, start, times)) return;
    print_error(
        "[tidewell] nimbra_login: post-write settle not fully stable; login continues, VavoRodo click may need retry");
}

}  // namespace tw::account

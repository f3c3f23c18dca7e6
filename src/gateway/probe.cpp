#include "gateway/probe.h"

#include <algorithm>
#include <thread>

#include "net/http_client.h"
#include "net/url.h"
#include "platform/log.h"
#include "platform/ports.h"

namespace tw::gateway {
namespace {

using namespace std::chrono_literals;
using platform::log_line;
using SteadyClock = std::chrono::steady_clock;

constexpr Duration kProbeTimeout = 500ms;

std::string elapsed_since(SteadyClock::time_point start) {
    return format_duration(SteadyClock::now() - start);
}

/// One round of the readiness wait. The error is the line for the log.
Result<void> check_ready(std::uint16_t port, unsigned round) {
    const auto connecting = SteadyClock::now();
    const auto connected = platform::probe_loopback_port(port, kProbeTimeout);
    const auto tcp_elapsed = elapsed_since(connecting);
    if (!connected) return fail("TCP connect failed iter={} elapsed={} err={}", round, tcp_elapsed, connected.error());

    const auto asking = SteadyClock::now();
    const auto status = probe_gateway_http(gateway_url(port), kProbeTimeout);
    if (!status) {
        return fail("TCP bound but HTTP not ready iter={} tcp_elapsed={} http_err={} http_elapsed={}",
                    round,
                    tcp_elapsed,
                    status.error(),
                    elapsed_since(asking));
    }
    log_line("wait_for_gateway_ready: HTTP ready iter={} tcp_elapsed={} http_status={} http_elapsed={}",
             round,
             tcp_elapsed,
             *status,
             elapsed_since(asking));
    return {};
}

}  // namespace

std::string gateway_url(std::uint16_t port) {
    return fmt::format("http://127.0.0.1:{}/", port);
}

Result<int> probe_gateway_http(std::string_view url, Duration timeout) {
    TW_TRY(const auto address, context(net::parse_url(url), "invalid addr"));
    TW_CHECK(context(platform::probe_loopback_port(address.port.value_or(80), timeout), "TCP connect failed"));

    // Only the status matters, so the body is refused rather than waited for.
    const auto sent = net::send({.url = std::string(url), .timeout = timeout, .max_body_size = 0, .max_redirects = 0});
    const auto response = sent ? *sent : sent.error().response;
    if (!response) return fail("read failed: {}", sent.error().cause);
    if (!response->is_success()) return fail("HTTP {} from gateway", response->status);
    return response->status;
}

Result<void> wait_for_gateway_ready(std::uint16_t port,
                                    Duration timeout,
                                    const std::function<std::optional<std::string>()>& hopeless) {
    const auto deadline = SteadyClock::now() + timeout;
    log_line("wait_for_gateway_ready: start port={} timeout={} (rc5: HTTP-level final probe, 30s budget)",
             port,
             format_duration(timeout));

    unsigned round = 0;
    for (Duration pause = 100ms; SteadyClock::now() < deadline; pause = std::min<Duration>(2 * pause, 1s)) {
        if (const auto reason = hopeless ? hopeless() : std::nullopt) {
            return fail("gateway did not become ready on port {}: {}", port, *reason);
        }
        const auto ready = check_ready(port, ++round);
        if (ready) return {};
        const bool is_last = SteadyClock::now() + pause >= deadline;
        if (round == 1 || round % 10 == 0 || is_last) log_line("wait_for_gateway_ready: {}", ready.error());
        std::this_thread::sleep_for(pause);
    }

    auto message = fmt::format("gateway did not become ready on port {} within {}", port, format_duration(timeout));
    log_line("wait_for_gateway_ready: TIMEOUT after {} iters; {}", round, message);
    return fail(std::move(message));
}

}  // namespace tw::gateway

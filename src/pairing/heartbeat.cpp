#include "pairing/heartbeat.h"

#include "base/text.h"
#include "base/utf8.h"
#include "platform/ip_address.h"
#include "platform/log.h"
#include "platform/process.h"

namespace tw::pairing {
namespace {

using platform::print_error;

constexpr std::size_t kLargestProbeOutput = 65'536;

std::optional<std::string> choose_tailnet_url(std::uint16_t port, Duration time_limit, const std::stop_token& stop) {
    const auto address = probe_tailnet_address(time_limit, stop);
    if (!address) {
        print_error("[tidewell] heartbeat endpoint: url=None kind=relay");
        return std::nullopt;
    }
    auto url = fmt::format("http://{}:{}", *address, port);
    print_error("[tidewell] heartbeat endpoint: url=Some(\"{}\") kind=tailnet", url);
    return url;
}

void heartbeat_tick(PairingCommands& commands, const std::optional<std::string>& tailnet_url) {
    if (const auto removed = commands.sessions().cleanup_expired(unix_seconds()); removed > 0) {
        print_error("[tidewell] heartbeat: cleanup_expired removed {} sessions", removed);
    }
    const auto id = commands.instance_id();
    if (!id) return;
    const auto sent = commands.registry().put_heartbeat(*id, tailnet_url);
    if (sent) return;
    if (sent.error().status == 404) {
        print_error(
            "[tidewell] heartbeat: Nimbra returned 404 (desktop not yet registered on Nimbra side, will retry)");
    } else {
        print_error("[tidewell] heartbeat: put_heartbeat error: {} (will retry next tick)", sent.error().text);
    }
}

}  // namespace

std::optional<std::string> probe_tailnet_address(Duration time_limit, std::stop_token stop) {
    const auto ran = platform::run(
        {.program = "tailscale", .args = {"ip", "-4"}, .errors = platform::Stdio::Null, .kill_descendants = true},
        {.time_limit = time_limit, .output_cap = kLargestProbeOutput, .stop = std::move(stop)});
    if (!ran || ran->exit_code != 0 || !utf8::is_valid(ran->output.bytes)) return std::nullopt;

    const auto lines = split_lines(trim_start(ran->output.bytes));
    if (lines.empty()) return std::nullopt;
    std::string first(trim(lines.front()));
    const auto ip = platform::parse_ip_address(first);
    if (!ip || !std::holds_alternative<platform::Ipv4>(*ip)) return std::nullopt;
    return first;
}

std::jthread start_pairing_heartbeat(PairingCommands& commands, std::uint16_t port, HeartbeatTiming timing) {
    return std::jthread([&commands, port, timing](const std::stop_token& stop) {
        const auto tailnet_url = choose_tailnet_url(port, timing.probe_limit, stop);
        print_error("[tidewell] heartbeat loop started (interval={})", format_duration(timing.interval));
        while (!stop.stop_requested()) {
            heartbeat_tick(commands, tailnet_url);
            sleep_for(timing.interval, stop);
        }
        print_error("[tidewell] heartbeat loop exiting");
    });
}

}  // namespace tw::pairing

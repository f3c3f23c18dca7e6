#include "gateway/probe.h"

#include <algorithm>
#include <thread>
#include <variant>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "platform/ip_address.h"
#include "platform/log.h"
#include "platform/socket.h"

namespace tw::gateway {
namespace {

using namespace std::chrono_literals;
using platform::log_line;
using SteadyClock = std::chrono::steady_clock;

constexpr Duration kProbeTimeout = 500ms;
constexpr std::string_view kScheme = "http://";
// Only the status line is wanted: the answer is read `kReadSize` bytes at a time until its head has ended, or until
// more than `kMostAnswer` bytes have come.
constexpr std::size_t kAnswerCapacity = 512;
constexpr std::size_t kReadSize = 256;
constexpr std::size_t kMostAnswer = 4096;

std::vector<std::string_view> words_of(std::string_view line) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    std::vector<std::string_view> words;
    for (auto start = line.find_first_not_of(kSpace); start != std::string_view::npos;
         start = line.find_first_not_of(kSpace, start)) {
        const auto end = std::min(line.find_first_of(kSpace, start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end;
    }
    return words;
}

/// A decimal number from 0 to 65535, with at most one "+" before it.
Result<std::uint16_t> parse_u16(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return fail("no digits");
    if (!std::ranges::all_of(text, is_ascii_digit)) return fail("not a decimal number");
    const auto number = parse_integer<std::uint16_t>(text);
    if (!number) return fail("above 65535");
    return *number;
}

std::string elapsed_since(SteadyClock::time_point start) {
    return format_duration(SteadyClock::now() - start);
}

/// One round of the readiness wait. The error is the line for the log.
Result<void> check_ready(std::uint16_t port, unsigned round) {
    const auto connecting = SteadyClock::now();
    // Held open while the probe asks on a connection of its own.
    const auto connected = platform::TcpConnection::open(platform::kLoopback, port, kProbeTimeout);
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
    while (url.starts_with(kScheme))
        url.remove_prefix(kScheme.size());
    const auto path_start = url.find('/');
    const auto authority = url.substr(0, path_start);
    const auto path = path_start == std::string_view::npos ? std::string_view("/") : url.substr(path_start);
    const auto colon = authority.find(':');
    std::string host(authority.substr(0, colon));
    const auto port_text = colon == std::string_view::npos ? std::string_view("80") : authority.substr(colon + 1);
    if (host == "localhost") host = "127.0.0.1";

    TW_TRY(const auto port, context(parse_u16(port_text), "invalid port"));
    const auto address = platform::parse_ip_address(host);
    if (!address || !std::holds_alternative<platform::Ipv4>(*address)) {
        return fail("invalid addr: {}:{} is not a numeric IPv4 address and port", host, port);
    }
    TW_TRY(auto connection,
           context(platform::TcpConnection::open(std::get<platform::Ipv4>(*address), port, timeout),
                   "TCP connect failed"));
    TW_CHECK(context(connection.write_all(
                         fmt::format("GET {} HTTP/1.1\r\nHost: {}:{}\r\nConnection: close\r\n\r\n", path, host, port)),
                     "write failed"));

    std::string answer;
    answer.reserve(kAnswerCapacity);
    while (answer.size() <= kMostAnswer && !contains(answer, "\r\n\r\n")) {
        TW_TRY(const auto bytes, context(connection.read_some(kReadSize), "read failed"));
        if (bytes.empty()) break;
        answer += bytes;
    }

    return status_of_answer(answer);
}

std::optional<AnswerProbe> AnswerProbe::send(std::uint16_t port) {
    auto connection = platform::TcpConnection::open(platform::kLoopback, port, kProbeTimeout);
    if (!connection) return std::nullopt;
    AnswerProbe probe(std::move(*connection));
    // The system takes the request into its buffer, whether the gateway reads it or not: a failure is a broken
    // connection, which is no answer.
    const auto request = fmt::format("GET / HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nConnection: close\r\n\r\n", port);
    if (!probe.connection_.write_all(request)) probe.heard_ = Heard::End;
    return probe;
}

AnswerProbe::Heard AnswerProbe::heard_within(Duration wait) {
    if (heard_ != Heard::Nothing || !connection_.is_readable_within(wait)) return heard_;
    // A gateway that ends, even one that was stopped, has the system close or reset its connections: readable, but
    // with no byte.
    const auto bytes = connection_.read_some(1);
    heard_ = bytes && !bytes->empty() ? Heard::Answer : Heard::End;
    return heard_;
}

Result<int> status_of_answer(std::string_view answer) {
    const auto text = utf8::lossy(answer);
    auto line = std::string_view(text).substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto words = words_of(line);
    if (words.size() < 2) return fail("malformed status line: {:?}", line);
    TW_TRY(const auto status, context(parse_u16(words[1]), "status code parse"));
    if (status < 200 || status > 299) return fail("HTTP {} from gateway", status);
    return status;
}

Result<void> wait_for_gateway_ready(std::uint16_t port,
                                    Duration timeout,
                                    const std::function<std::optional<std::string>()>& hopeless,
                                    const std::stop_token& stop) {
    const auto deadline = SteadyClock::now() + timeout;
    log_line("wait_for_gateway_ready: start port={} timeout={} (rc5: HTTP-level final probe, 30s budget)",
             port,
             format_duration(timeout));

    unsigned round = 0;
    for (Duration pause = 100ms; SteadyClock::now() < deadline; pause = std::min<Duration>(2 * pause, 1s)) {
        if (const auto reason = hopeless ? hopeless() : std::nullopt) {
            return fail("gateway did not become ready on port {}: {}", port, *reason);
        }
        if (stop.stop_requested()) return fail("gateway did not become ready on port {}: the wait was cancelled", port);
        const auto ready = check_ready(port, ++round);
        if (ready) return {};
        const bool is_last = SteadyClock::now() + pause >= deadline;
        if (round == 1 || round % 10 == 0 || is_last) log_line("wait_for_gateway_ready: {}", ready.error());
        sleep_for(pause, stop);
    }

    auto message = fmt::format("gateway did not become ready on port {} within {}", port, format_duration(timeout));
    log_line("wait_for_gateway_ready: TIMEOUT after {} iters; {}", round, message);
    return fail(std::move(message));
}

}  // namespace tw::gateway

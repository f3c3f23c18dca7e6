#include "pairing/options.h"

#include "base/product.h"
#include "base/text.h"
#include "platform/environment.h"

namespace tw::pairing {
namespace {

using BindMode = PairOptions::BindMode;

constexpr std::uint16_t kLowestPort = 1024;
constexpr std::string_view kHint = "\n\nRun with --help for usage.";

constexpr std::string_view kUsage = R"(tidewell-pair {} — headless pairing server for TW Mobile testing

Usage: tidewell-pair [OPTIONS]

Options:
--port <N>                Pairing HTTP server port
(default 0 = OS-assigned, or $TIDEWELL_PAIR_PORT)
--bind <mode>             Bind mode: loopback|lan|tailnet
(default loopback; mirrors tidewell-launcher)
--identity-file <path>    Override the pairing identity file location
(default: same path the GUI uses, XDG-aware)
--ephemeral-identity      Generate an in-memory identity, do not write to disk
--foreground              Block in foreground; log to stdout (default)
--detach                  Detach from terminal, write PID to (n/a on this platform)
(Unix only)
--print-info              Print a one-line JSON summary of the bound port,
keypair path, public key, and start time to stdout
--log-level <level>       silent|info|debug (default info)
-h, --help                Print this help
-V, --version             Print version

On startup:
1. Initialize pairing_commands (X25519 keypair if not already on disk)
2. Bind the pairing HTTP server on <bind>:<port>
3. Print the heartbeat URL + bound port + instance_id to stdout
4. Start the heartbeat loop (existing pairing_heartbeat)
5. Block (or detach)

Exit codes:
0  clean shutdown (SIGINT / SIGTERM)
1  CLI parse error (bad --port, unknown flag, etc.)
2  bind / listen failure (port in use, no permission, etc.)
3  identity load/save failure (corrupt file, permission denied)

)";

Result<std::uint16_t> parse_pair_port(std::string_view text) {
    const auto port = parse_integer<std::uint16_t>(text.substr(text.starts_with('+') ? 1 : 0));
    if (port && (*port == 0 || *port >= kLowestPort)) return *port;
    return fail("--port value '{}' is not a valid integer in {}-65535 (use 0 for OS-assigned)", text, kLowestPort);
}

Result<BindMode> parse_bind_mode(std::string_view text) {
    if (text == "loopback") return BindMode::Loopback;
    if (text == "lan") return BindMode::Lan;
    if (text == "tailnet") return BindMode::Tailnet;
    return fail("--bind value '{}' is not recognized (use loopback|lan|tailnet)", text);
}

Result<void> check_log_level(std::string_view text) {
    if (text == "silent" || text == "info" || text == "debug") return {};
    return fail("--log-level value '{}' is not recognized (use silent|info|debug)", text);
}

Result<std::uint16_t> port_from_environment() {
    return parse_pair_port(platform::non_blank_env("TIDEWELL_PAIR_PORT").value_or("0"));
}

}  // namespace

Result<PairOptions> parse_pair_options(std::span<const std::string> args) {
    PairOptions options;
    std::optional<std::uint16_t> port;
    for (auto next = args.begin(); next != args.end();) {
        const auto& flag = *next++;
        const auto value = [&]() -> Result<std::string> {
            if (next == args.end()) return fail("flag {} requires a value{}", flag, kHint);
            return *next++;
        };

        if (flag == "-h" || flag == "--help") return PairOptions{PairOptions::Action::PrintHelp};
        if (flag == "-V" || flag == "--version") return PairOptions{PairOptions::Action::PrintVersion};
        if (flag == "--detach") return fail("--detach is not supported; use --foreground (the default)");
        if (flag == "--port") {
            TW_TRY(port, value().and_then(parse_pair_port));
        } else if (flag == "--bind") {
            TW_TRY(options.bind, value().and_then(parse_bind_mode));
        } else if (flag == "--identity-file") {
            TW_TRY(options.identity_file, value().map(to_path));
        } else if (flag == "--log-level") {
            TW_CHECK(value().and_then(check_log_level));
        } else if (flag == "--ephemeral-identity") {
            options.ephemeral = true;
        } else if (flag == "--print-info") {
            options.print_info = true;
        } else if (flag != "--foreground" && flag != "--child-of-detach") {
            return fail("unknown flag: {}{}", flag, kHint);
        }
    }
    if (options.identity_file && options.ephemeral) {
        return fail("--identity-file and --ephemeral-identity are mutually exclusive");
    }
    TW_TRY(options.port, port ? Result<std::uint16_t>(*port) : port_from_environment());
    return options;
}

std::string pair_usage() {
    return fmt::format(kUsage, product::kVersion);
}

}  // namespace tw::pairing

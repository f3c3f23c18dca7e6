#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"
#include "platform/path.h"

/// The command line of `tidewell-pair`.
namespace tw::pairing {

struct PairOptions {
    enum class Action { Serve, PrintHelp, PrintVersion };
    enum class BindMode { Loopback, Lan, Tailnet };

    Action action = Action::Serve;
    std::uint16_t port = 0;
    BindMode bind = BindMode::Loopback;
    std::optional<Path> identity_file;
    bool ephemeral = false;
    bool print_info = false;
};

/// Reads from left to right, up to the first error or request for help. Without "--port", the port is that of
/// `TIDEWELL_PAIR_PORT`.
Result<PairOptions> parse_pair_options(std::span<const std::string> args);

std::string pair_usage();

}  // namespace tw::pairing

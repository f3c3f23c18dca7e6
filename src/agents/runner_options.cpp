#include "agents/runner_options.h"

#include <algorithm>

#include "base/text.h"

namespace tw::agents {
namespace {

constexpr auto kHelp = R"(tw-agent-runner — always-on scheduled-agent runner

Usage: tw-agent-runner [options]

Options:
  --once                 Run one tick and exit
  --tick-seconds N       Poll interval (default {}, min {})
  --lookahead-minutes N  How far ahead to look (default {})
  --backfill-minutes N   How far back on the first tick (default {})
  --verbose, -v          Print each tick's outcome
  --help, -h             Show this help

The JWT comes from TW_AGENT_RUNNER_JWT or the OS keychain
(service com.velmoracloud.twcli, key jwt). It is never written
to disk and never appears in process arguments.
)";

using Cursor = std::vector<std::string>::const_iterator;

/// Moves `arg` from an option on to its value.
template <class Number>
Result<Number> take_number(Cursor& arg, Cursor end) {
    const auto& option = *arg;
    if (++arg == end) return fail("{} needs a value", option);
    const bool has_plus = arg->starts_with('+') && !arg->starts_with("+-");
    const auto number = parse_integer<Number>(std::string_view(*arg).substr(has_plus ? 1 : 0));
    if (!number) return fail("{}: bad number '{}'", option, *arg);
    return *number;
}

}  // namespace

Result<RunnerOptions> parse_runner_options(const std::vector<std::string>& args) {
    RunnerOptions options;
    for (auto arg = args.begin(); arg != args.end() && !options.help; ++arg) {
        if (*arg == "--help" || *arg == "-h") {
            options.help = true;
        } else if (*arg == "--once") {
            options.once = true;
        } else if (*arg == "--verbose" || *arg == "-v") {
            options.verbose = true;
        } else if (*arg == "--tick-seconds") {
            TW_TRY(const auto seconds, take_number<std::uint64_t>(arg, args.end()));
            options.tick_seconds = std::max(seconds, kShortestTickSeconds);
        } else if (*arg == "--lookahead-minutes") {
            TW_TRY(options.window.lookahead_minutes, take_number<std::int64_t>(arg, args.end()));
        } else if (*arg == "--backfill-minutes") {
            TW_TRY(options.window.backfill_minutes, take_number<std::int64_t>(arg, args.end()));
        } else {
            return fail("unknown argument '{}'", *arg);
        }
    }
    return options;
}

std::string runner_help() {
    const TickWindow usual;
    return fmt::format(kHelp, kUsualTickSeconds, kShortestTickSeconds, usual.lookahead_minutes, usual.backfill_minutes);
}

}  // namespace tw::agents

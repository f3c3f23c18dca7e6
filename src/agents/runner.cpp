#include "agents/runner.h"

#include <algorithm>

#include "agents/run_directory.h"
#include "base/text.h"
#include "cloud/endpoint.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/log.h"

namespace tw::agents {
namespace {

constexpr int kTickFailed = 1;
constexpr int kNoCredential = 2;
constexpr int kBadUsage = 64;

void say(std::string_view message) {
    platform::print_error("[tw-agent-runner] {}", message);
}

/// `twcli` stores either a JSON object with a "jwt", or the bare token.
std::optional<std::string> keychain_jwt(platform::CredentialStore& store) {
    const auto secret = store.read({.service = "com.velmoracloud.twcli", .user = "jwt"}).value_or(std::nullopt);
    if (!secret) return std::nullopt;
    if (const auto value = json::parse_json_value(*secret)) return unless_blank(json::text_at(*value, {"jwt"}));
    return trim(*secret).starts_with("ey") ? secret : std::nullopt;
}

/// Runs one tick and tells of it. False when anything failed.
bool tick(const RunnerOptions& options, const std::string& jwt, const std::stop_token& stop) {
    const AgentClient client{{cloud::resolve_nimbra_base_url(), jwt}, stop};
    const auto ticked = run_tick(client, platform::tasks_dir(), options.window, now());
    if (!ticked) say("fetch failed: " + ticked.error().text);

    const auto outcome = ticked.value_or(TickOutcome());
    if (options.once || options.verbose) {
        platform::print_line("{}launched={} skipped={} failed={}",
                             options.once ? "" : "tick: ",
                             outcome.launched,
                             outcome.skipped,
                             outcome.failed);
    }
    for (const auto& error : outcome.errors) {
        say("error: " + error);
    }
    return ticked && outcome.failed == 0;
}

Duration saturated(std::uint64_t seconds) {
    constexpr std::uint64_t kMost = Duration::max() / std::chrono::seconds(1);
    return std::chrono::seconds(std::min(seconds, kMost));
}

}  // namespace

std::optional<std::string> runner_jwt(platform::CredentialStore& store) {
    auto jwt = platform::non_blank_env("TW_AGENT_RUNNER_JWT");
    if (!jwt) jwt = platform::non_blank_env(kJwtVariable);
    if (!jwt) jwt = keychain_jwt(store);
    if (!jwt) return std::nullopt;
    return std::string(trim(*jwt));
}

void runner_loop(RunnerOptions options,
                 Duration period,
                 platform::CredentialStore& store,
                 const std::stop_token& stop) {
    while (sleep_for(period, stop)) {
        if (const auto jwt = runner_jwt(store)) {
            tick(options, *jwt, stop);
        } else {
            say("credential vanished; retrying next tick");
        }
        options.window.backfill_minutes = 0;
    }
}

int runner_main(const std::vector<std::string>& args, platform::CredentialStore& store) {
    const auto options = parse_runner_options(args);
    if (!options) {
        say(options.error().text);
        say("try --help");
        return kBadUsage;
    }
    if (options->help) {
        platform::write_stdout(runner_help());
        return 0;
    }
    const auto jwt = runner_jwt(store);
    if (!jwt) {
        say("no NIMBRA credential found.\nSign in with `twcli auth` (or set TW_AGENT_RUNNER_JWT) and try again.");
        return kNoCredential;
    }
    if (options->once) return tick(*options, *jwt, {}) ? 0 : kTickFailed;

    say(fmt::format("started (tick {}s, lookahead {}m)", options->tick_seconds, options->window.lookahead_minutes));
    runner_loop(*options, saturated(options->tick_seconds), store, {});
    return 0;
}

}  // namespace tw::agents

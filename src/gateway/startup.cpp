#include "gateway/startup.h"

#include "gateway/agent_defaults.h"
#include "gateway/bootstrap.h"
#include "gateway/plugin.h"
#include "gateway/provider.h"
#include "gateway/stored_key.h"
#include "platform/log.h"

namespace tw::gateway {
namespace {

using platform::log_line;
using platform::print_error;

void install_plugin(const Path& resources) {
    const auto outcome = install_gateway_plugin(resources);
    if (!outcome) {
        print_error("[tidewell] nimbra plugin install error: {}", outcome.error());
    } else if (*outcome == PluginInstallOutcome::InstalledFresh) {
        print_error("[tidewell] nimbra plugin: installed fresh");
    } else if (*outcome == PluginInstallOutcome::NoChange) {
        print_error("[tidewell] nimbra plugin: present (no change)");
    } else {
        print_error("[tidewell] nimbra plugin: source missing in bundle (skipping)");
    }
}

void report_seeding(const Result<bool>& seeded, cloud::Tier tier) {
    if (!seeded) {
        print_error("[tidewell] agents.defaults.model seed error: {} (chat will fall back to login flow)",
                    seeded.error());
    } else if (*seeded) {
        print_error("[tidewell] agents.defaults.model: seeded with {} default", cloud::wire_name(tier));
    } else {
        print_error("[tidewell] agents.defaults.model: already configured, no change");
    }
}

/// Without an answer from the cloud the tier is taken to be the free one, but that guess replaces no model: an outage
/// would otherwise cost a paying user their model line-up, and the fallbacks that they chose with it.
void seed_default_model(ConfigFile& config, std::optional<cloud::Tier> tier) {
    if (tier) return report_seeding(seed_tier_default_model(config, *tier), *tier);
    report_seeding(seed_missing_default_model(config, cloud::Tier::Free), cloud::Tier::Free);
}

}  // namespace

Result<bool> prepare_gateway(ConfigFile& config, const Path& resources) {
    install_plugin(resources);
    migrate_legacy_user_config(config);
    const auto name = to_text(config.path());
    TW_CHECK(context(bootstrap_gateway_config(config), name));
    TW_TRY(const auto provider, context(ensure_nimbra_provider_config_for_tier(config, std::nullopt), name));
    print_error("[tidewell] NIMBRA provider bootstrap: configured={}, endpoint={}, key_source={}",
                provider.configured,
                provider.endpoint,
                key_source_name(provider.key_source));
    // Nothing above writes an empty file, which waits for the sign-in; the user, who finds the sign-in page, hears why.
    config.tell_if_empty();
    publish_env_key_from_chat_json(config);
    return provider.configured;
}

void configure_for_tier(ConfigFile& config, std::optional<cloud::Tier> tier) {
    if (tier) {
        if (const auto written = ensure_nimbra_provider_config_for_tier(config, tier); !written) {
            print_error("[tidewell] WARNING: could not write the provider entry for the tier: {}", written.error());
        }
    }
    seed_default_model(config, tier);
    check_chat_json(config);
}

void start_or_defer_gateway(Supervisor& supervisor, bool provider_configured) {
    if (!provider_configured) {
        print_error("[tidewell] LoginRequired — deferring launcher spawn until nimbra_login completes");
        log_line("setup(): LoginRequired — deferring launcher spawn until nimbra_login completes");
        return;
    }
    log_line("setup(): spawn_launcher_and_wait start (provider_configured=true)");
    if (const auto launched = supervisor.spawn_launcher_and_wait()) {
        print_error("[tidewell] gateway READY on port {}", supervisor.port());
        log_line("setup(): spawn_launcher_and_wait Ok — gateway READY port={}", supervisor.port());
    } else {
        print_error("[tidewell] gateway NOT ready: {}", launched.error());
        log_line("setup(): spawn_launcher_and_wait Err — {}", launched.error());
    }
}

}  // namespace tw::gateway

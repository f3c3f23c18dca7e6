#pragma once

#include <optional>
#include <string>

#include "base/record.h"

namespace tw::app {

struct AppState;

/// What the web UI asks at boot: whether the gateway is set up, signed in and running.
struct FirstRunReport {
    // Part of the answer's form, but never set.
    bool nimbra_plugin_installed = false;
    bool nimbra_plugin_already_present = false;
    bool vavorodo_json_patched = false;
    bool vavorodo_json_already_patched = false;

    bool nimbra_provider_configured = false;
    std::string nimbra_provider_endpoint;
    bool needs_nimbra_login = false;
    bool launcher_spawned = false;
    bool gateway_ready = false;
    std::optional<std::string> gateway_error;
    bool voice_stack_installed = false;
    std::string voice_stack_build;
    bool voice_clarity_opt_in = false;

    using R = FirstRunReport;
    static constexpr auto kJson =
        json::record("FirstRunReport",
                     json::field("nimbra_plugin_installed", &R::nimbra_plugin_installed),
                     json::field("nimbra_plugin_already_present", &R::nimbra_plugin_already_present),
                     json::field("vavorodo_json_patched", &R::vavorodo_json_patched),
                     json::field("vavorodo_json_already_patched", &R::vavorodo_json_already_patched),
                     json::field("nimbra_provider_configured", &R::nimbra_provider_configured),
                     json::field("nimbra_provider_endpoint", &R::nimbra_provider_endpoint),
                     json::field("needs_nimbra_login", &R::needs_nimbra_login),
                     json::field("launcher_spawned", &R::launcher_spawned),
                     json::field("gateway_ready", &R::gateway_ready),
                     json::field("gateway_error", &R::gateway_error),
                     json::field("voice_stack_installed", &R::voice_stack_installed),
                     json::field("voice_stack_build", &R::voice_stack_build),
                     json::field("voice_clarity_opt_in", &R::voice_clarity_opt_in));
};

/// Looks at the machine afresh. Whatever cannot be read keeps its default.
FirstRunReport first_run_report(const AppState& state);

}  // namespace tw::app

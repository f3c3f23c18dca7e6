#include "app/first_run.h"

#include "app/app_state.h"
#include "cloud/endpoint.h"
#include "gateway/stored_key.h"
#include "platform/process.h"
#include "platform/windows_syntax.h"

namespace tw::app {
namespace {

using namespace std::chrono_literals;

/// What `reg` prints about one of the values that the Windows installer records.
std::string query_registry(const std::string& name) {
    const auto result = platform::run({.program = "reg", .args = {"query", R"(HKLM\SOFTWARE\Tidewell)", "/v", name}},
                                      {.time_limit = 5s});
    return result ? result->output.bytes : "";
}

void describe_voice_stack(FirstRunReport& report) {
    report.voice_stack_installed = platform::reg_shows_one(query_registry("VoiceStackInstalled"));
    report.voice_stack_build = platform::reg_text_value(query_registry("VoiceStackBuild"), "VoiceStackBuild");
    report.voice_clarity_opt_in = platform::reg_shows_one(query_registry("VoiceClaritySystemWide"));
}

}  // namespace

FirstRunReport first_run_report(const AppState& state) {
    const auto provider = gateway::provider_status(state.gateway_config);
    FirstRunReport report{
        .nimbra_provider_configured = provider.has_key,
        .nimbra_provider_endpoint = provider.endpoint,
        .needs_nimbra_login = !cloud::read_nimbra_key() || state.needs_nimbra_login,
        .launcher_spawned = state.supervisor.has_launcher(),
        .gateway_ready = state.supervisor.port_is_open(),
    };
    if (platform::kSystem == platform::System::Windows) describe_voice_stack(report);
    return report;
}

}  // namespace tw::app

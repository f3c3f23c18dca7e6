#include "app/first_run.h"

#include "app/app_state.h"
#include "base/text.h"
#include "cloud/endpoint.h"
#include "gateway/stored_key.h"
#include "platform/process.h"

namespace tw::app {
namespace {

using namespace std::chrono_literals;

/// What `reg` prints about one of the values that the Windows installer records.
std::string query_registry(const std::string& name) {
    const auto result = platform::run({.program = "reg", .args = {"query", R"(HKLM\SOFTWARE\Tidewell)", "/v", name}},
                                      {.time_limit = 5s});
    return result ? result->output.bytes : "";
}

bool reg_query_value(const std::string& name) {
    return contains(query_registry(name), "0x1");
}

/// The value stands in a line of the form "    name    REG_SZ    value".
std::string reg_query_text(const std::string& name) {
    const auto output = replace_all(query_registry(name), "\t", " ");
    for (const auto line : split_lines(output)) {
        if (!contains(line, name) || !contains(line, "REG_SZ")) continue;
        auto words = split(line, ' ');
        std::erase(words, "");
        return std::string(words.size() > 2 ? words[2] : "");
    }
    return "";
}

void describe_voice_stack(FirstRunReport& report) {
    report.voice_stack_installed = reg_query_value("VoiceStackInstalled");
    report.voice_stack_build = reg_query_text("VoiceStackBuild");
    report.voice_clarity_opt_in = reg_query_value("VoiceClaritySystemWide");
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

#include "app/app_state.h"

#include "app/permissions.h"
#include "gateway/launcher.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/system.h"

namespace tw::app {
namespace {

gateway::Supervisor::Settings supervisor_settings(const Path& resources, std::uint16_t port, std::stop_token exiting) {
    return {
        .launcher = platform::sibling_program(gateway::kLauncherName).value_or(Path()),
        .resources = platform::absolute_path(resources),
        .port = port,
        .stop = std::move(exiting),
    };
}

gateway::WindowControl control_of(MainWindow& window) {
    return {
        .is_open = [&] { return window.is_open(); },
        .current_url = [&] { return window.current_webview_url(); },
        .dashboard_url = [&] { return window.dashboard_url(); },
        .show = [&](const std::string& url) { return window.navigate(url).and_then([&] { return window.present(); }); },
        .web_ui_origin = std::string(web_ui_origin()),
    };
}

}  // namespace

AppState::AppState(Surroundings surroundings)
    : resources(std::move(surroundings.resources)),
      credentials(std::move(surroundings.credentials)),
      gateway_config(platform::chat_json_path()),
      supervisor(gateway_config, supervisor_settings(resources, surroundings.gateway_port, exiting.get_token())),
      navigator(control_of(window), surroundings.gateway_port),
      subscription(gateway_config),
      session(gateway_config, supervisor, subscription, *credentials, needs_nimbra_login),
      vault(platform::app_data_dir(), *credentials),
      provider_keys(vault, [this] { return supervisor.stop_gateway(); }),
      secret_store(vault, [this](const std::string& name) { return provider_keys.follow_vault(name); }) {
    supervisor.on_rejected_key([this](const std::string& line) { session.nimbra_401_detector(line); });
    session.on_key_change([this] { workspace_client.refresh_key(); });
    // Mostly at the start, before there is a window to say it in.
    gateway_config.on_set_aside([this](const Path& file, const std::optional<Path>& backup) {
        json::Value told = {{"file", to_text(file)}};
        if (backup) told["backup"] = to_text(*backup);
        notices.post("tw:settings-set-aside", json::compact(told));
    });
    gateway_config.on_found_empty([this](const Path& file) {
        notices.post("tw:settings-emptied", json::compact(json::Value{{"file", to_text(file)}}));
    });
}

}  // namespace tw::app

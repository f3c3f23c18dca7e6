#include "app/startup.h"

#include "app/configuration.h"
#include "app/panic.h"
#include "base/product.h"
#include "gateway/startup.h"
#include "pairing/identity.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/system.h"
#include "shell/backend.h"

namespace tw::app {
namespace {

using platform::log_line;
using platform::print_error;

void print_banner(const AppState& state) {
    print_error("[tidewell] {} v{} (build {} UTC, install={})",
                product::kName,
                product::kVersion,
                product::kBuildStamp,
                to_text(state.resources));
}

void share_resources_dir(const AppState& state) {
    print_error("[tidewell] setup: resources = {}", to_text(state.resources));
    platform::set_env(platform::kResourcesVariable, to_text(platform::absolute_path(state.resources)));
}

/// The temporary copies of state files that a crash left, before anything is written: first those that may hold a
/// secret, of `chat.json` (the session key) and of the pairing identity (the desktop's secret key).
void remove_crash_leftovers() {
    std::vector<Path> folders = {platform::chat_json_path().parent_path()};
    if (const auto data = platform::app_data_dir()) {
        folders.push_back(pairing::identity_file_in(*data).parent_path());
        folders.push_back(*data);
    }
    folders.push_back(platform::tasks_dir());
    for (const auto& folder : folders) {
        for (const auto& copy : platform::remove_abandoned_copies(folder)) {
            print_error("[tidewell] removed {}, left by a process that ended while writing it", to_text(copy));
            log_line("setup(): removed {}, left by a process that ended while writing it", to_text(copy));
        }
    }
}

/// The pairing server takes callers from the network, who must not leave the vault, terminals or downloads without
/// files to open.
void allow_many_open_files() {
    if (const auto raised = platform::raise_open_files_limit(); !raised) {
        print_error("[tidewell] could not raise the open-files limit: {}", raised.error());
    }
}

void restore_provider_keys(AppState& state) {
    const auto count = state.provider_keys.restore_provider_keys_env();
    if (!count) {
        print_error("[tidewell] provider-keys restore error: {}", count.error());
    } else if (*count == 0) {
        print_error("[tidewell] provider-keys: no BYO keys in vault");
    } else {
        print_error("[tidewell] provider-keys: restored {} BYO keys from vault into process env", *count);
    }
}

Result<void> open_main_window(AppState& state, shell::WindowOptions options, const WindowFactory& open) {
    // A backend that does not exist is a mistake to say, not one to replace by the default.
    TW_CHECK(shell::window_backend());
    return state.window.create(std::move(options), open);
}

Result<void> create_main_window(AppState& state, const WindowRequest& request) {
    auto options = main_window_options(state.resources);
    options.on_call = request.on_call;
    options.automation = request.automation;
    auto created = open_main_window(state, std::move(options), request.open);
    if (created) {
        log_line("setup(): main window created (rc13 Lesson 491)");
    } else {
        log_line("setup(): create_main_window FAILED: {}", created.error());
        print_error("[tidewell] main window creation failed: {}", created.error());
    }
    // Without its window the application could be neither used nor closed.
    return context(std::move(created), "main window creation failed");
}

void start_workspace_sync(AppState& state) {
    const auto folder = platform::app_data_dir();
    if (!folder) print_error("[tidewell] cannot resolve app_data_dir — workspace cursor will not persist");
    state.workspace_client.start(folder ? std::optional(*folder) : std::nullopt);
    print_error("[tidewell] workspace sync loop started");
}

void start_agent_scheduler(AppState& state) {
    state.scheduler.start_agent_scheduler({});
    const auto status = state.scheduler.status();
    print_error("[tidewell] agent scheduler started (tick={}s, lookahead={}min)",
                status.tick_seconds,
                status.lookahead_minutes);
}

}  // namespace

Result<void> setup_app(AppState& state, const WindowRequest& window) {
    print_banner(state);
    install_panic_hook();
    remove_crash_leftovers();
    allow_many_open_files();
    share_resources_dir(state);
    TW_TRY(const bool provider_configured, gateway::prepare_gateway(state.gateway_config, state.resources));
    const auto stop = state.exiting.get_token();
    state.session.validate_nimbra_key_at_startup(stop);
    gateway::configure_for_tier(state.gateway_config, state.subscription.resolve_tier_at_startup(stop));
    restore_provider_keys(state);
    gateway::start_or_defer_gateway(state.supervisor, provider_configured);
    // An exit asked for during the waits above makes no window, which would only be closed again.
    if (stop.stop_requested()) return {};
    TW_CHECK(create_main_window(state, window));
    state.local_modules.discover(state.resources);
    start_workspace_sync(state);
    start_agent_scheduler(state);
    state.pairing_service.start();
    return {};
}

}  // namespace tw::app

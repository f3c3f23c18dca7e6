#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>

#include "account/billing.h"
#include "account/session.h"
#include "account/subscription.h"
#include "agents/scheduler.h"
#include "app/main_window.h"
#include "app/notices.h"
#include "calendar/client.h"
#include "gateway/config_file.h"
#include "gateway/navigator.h"
#include "gateway/output_watch.h"
#include "gateway/supervisor.h"
#include "modules/local_modules.h"
#include "modules/marketplace.h"
#include "pairing/service.h"
#include "platform/credentials.h"
#include "platform/folders.h"
#include "platform/path.h"
#include "secrets/provider_keys.h"
#include "secrets/secrets.h"
#include "tasks/task_list.h"
#include "updater/updater.h"
#include "workflows/workflows.h"
#include "workspace/terminals.h"
#include "workspace/voice.h"
#include "workspace_sync/client.h"

namespace tw::app {

/// What the application takes from its surroundings; a test gives its own.
struct Surroundings {
    Path resources;
    std::unique_ptr<platform::CredentialStore> credentials;
    std::uint16_t gateway_port = product::kGatewayPort;
};

/// Everything that lives as long as the application: the features, wired to one another in "app_state.cpp". Building it
/// touches neither disk nor network, which is start-up's job. Each member guards itself.
struct AppState {
    explicit AppState(Surroundings surroundings);

    const Path resources;
    const std::unique_ptr<platform::CredentialStore> credentials;
    MainWindow window;
    Notices notices{window};

    /// Requested as the exit begins, so that whatever is waiting can give up.
    std::stop_source exiting;
    std::atomic<int> exit_code = 0;
    std::atomic<bool> restart_requested = false;

    /// Whether the cloud has rejected the stored key, or the user has signed out.
    std::atomic<bool> needs_nimbra_login = false;

    // The features, each after those that it uses.
    gateway::ConfigFile gateway_config;
    gateway::Supervisor supervisor;
    gateway::Navigator navigator;
    workspace::Terminals terminals{resources, gateway::log_tw401_marker};
    workspace::Voice voice{resources, exiting.get_token()};
    workflows::Workflows workflows{resources, std::bind_front(&MainWindow::emit, &window), exiting.get_token()};
    updater::Updater updater{updater::default_settings(), exiting.get_token()};
    account::Subscription subscription;
    account::Session session;
    account::Billing billing{[failures = window.open_failures()](std::string_view address) {
        return platform::open_externally(address, failures);
    }};
    workspace_sync::WorkspaceClient workspace_client{cloud::signed_in_client_from_environment};
    pairing::PairingCommands phones{platform::app_data_dir().map(pairing::PairingFiles::in),
                                    cloud::signed_in_client_from_environment,
                                    exiting.get_token(),
                                    std::bind_front(&Notices::post, &notices)};
    pairing::PairingService pairing_service{phones};
    secrets::Vault vault;
    secrets::ProviderKeys provider_keys;
    secrets::Secrets secret_store;
    modules::ModuleRegistry module_registry;
    modules::LocalModules local_modules{
        module_registry, platform::app_data_dir(), std::bind_front(&MainWindow::emit, &window), exiting.get_token()};
    modules::Marketplace marketplace{module_registry, resources, exiting.get_token()};
    tasks::TaskList task_list{platform::tasks_dir()};
    calendar::CalendarClient calendar_client{cloud::signed_in_client, exiting.get_token()};
    agents::Scheduler scheduler{cloud::signed_in_client, platform::tasks_dir()};
};

}  // namespace tw::app

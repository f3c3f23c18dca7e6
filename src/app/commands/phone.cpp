#include "app/app_state.h"
#include "app/commands/commands.h"

namespace tw::app {

using pairing::PairingCommands;
using workspace_sync::WorkspaceClient;

CommandTable pairing_commands(AppState& state) {
    CommandTable table;
    auto& pairing = state.phones;
    table.add(
        "tw_register_desktop", keys("desktopPubkeyB64", "fingerprint"), pairing, &PairingCommands::register_desktop);
    table.add(
        "tw_register_desktop_self", keys("frontendFingerprint"), pairing, &PairingCommands::register_desktop_self);
    table.add("tw_restore_pairing_identity", keys(), pairing, &PairingCommands::restore_pairing_identity);
    table.add("tw_replace_pairing_identity", keys(), pairing, &PairingCommands::replace_damaged_identity);
    table.add("tw_unregister_desktop", keys(), pairing, &PairingCommands::unregister_desktop);
    table.add("tw_set_drop_folder", keys("folder"), pairing, &PairingCommands::set_drop_folder);
    table.add("tw_get_pairing_status", keys(), pairing, &PairingCommands::pairing_status);

    table.add("tw_initiate_pair", keys("phonePubkeyB64", "deviceName"), pairing, &PairingCommands::initiate_pair);
    table.add("tw_paired_devices", keys(), pairing, &PairingCommands::list_paired_devices);
    table.add("tw_revoke_device", keys("deviceId"), pairing, &PairingCommands::revoke_device);
    table.add("tw_hold_pairing_open", keys(), state.pairing_service.gate(), &pairing::PairingGate::hold_open)
        .asynchronous();
    return table;
}

CommandTable workspace_sync_commands(AppState& state) {
    CommandTable table;
    table.add("tw_workspace_status", keys(), state.workspace_client, &WorkspaceClient::status);
    table.add("tw_workspace_refresh_jwt", keys(), state.workspace_client, &WorkspaceClient::refresh_key);
    return table;
}

}  // namespace tw::app

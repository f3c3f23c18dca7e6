#include "app/commands/commands.h"

namespace tw::app {

std::vector<CommandTable> all_commands(AppState& state) {
    // clang-format off
    return {
        account_commands(state),
        agents_commands(state),
        attachment_commands(state),
        calendar_commands(state),
        file_commands(state),
        gateway_commands(state),
        marketplace_commands(state),
        modules_commands(state),
        pairing_commands(state),
        secrets_commands(state),
        shell_commands(state),
        tasks_commands(state),
        terminal_commands(state),
        updater_commands(state),
        voice_commands(state),
        workflow_commands(state),
        workspace_sync_commands(state),
    };
    // clang-format on
}

}  // namespace tw::app

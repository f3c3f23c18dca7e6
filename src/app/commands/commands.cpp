#include "app/commands/commands.h"

namespace tw::app {

std::vector<CommandTable> all_commands(AppState& state) {
    return {
        account_commands(state), agents_commands(state), calendar_commands(state), gateway_commands(state),
        secrets_commands(state), shell_commands(state),  tasks_commands(state),    updater_commands(state),
    };
}

}  // namespace tw::app

#include "app/commands/commands.h"

namespace tw::app {

std::vector<CommandTable> all_commands(AppState& state) {
    return {
        shell_commands(state),
    };
}

}  // namespace tw::app

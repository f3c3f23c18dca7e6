#pragma once

#include <vector>

#include "app/command_table.h"

/// The command tables, one file each.
namespace tw::app {

struct AppState;

CommandTable account_commands(AppState& state);
CommandTable agents_commands(AppState& state);
CommandTable calendar_commands(AppState& state);
CommandTable gateway_commands(AppState& state);
CommandTable secrets_commands(AppState& state);
CommandTable shell_commands(AppState& state);
CommandTable tasks_commands(AppState& state);
CommandTable updater_commands(AppState& state);

std::vector<CommandTable> all_commands(AppState& state);

}  // namespace tw::app

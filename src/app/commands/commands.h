#pragma once

#include <vector>

#include "app/command_table.h"

/// The command tables, one file each.
namespace tw::app {

struct AppState;

CommandTable account_commands(AppState& state);
CommandTable agents_commands(AppState& state);
CommandTable attachment_commands(AppState& state);
CommandTable calendar_commands(AppState& state);
CommandTable file_commands(AppState& state);
CommandTable gateway_commands(AppState& state);
CommandTable marketplace_commands(AppState& state);
CommandTable modules_commands(AppState& state);
CommandTable pairing_commands(AppState& state);
CommandTable secrets_commands(AppState& state);
CommandTable shell_commands(AppState& state);
CommandTable tasks_commands(AppState& state);
CommandTable terminal_commands(AppState& state);
CommandTable updater_commands(AppState& state);
CommandTable voice_commands(AppState& state);
CommandTable workflow_commands(AppState& state);
CommandTable workspace_sync_commands(AppState& state);

std::vector<CommandTable> all_commands(AppState& state);

}  // namespace tw::app

#pragma once

#include <variant>

#include "terminal_ui/app.h"
#include "terminal_ui/key.h"
#include "terminal_ui/service.h"

namespace tw::terminal_ui {

struct Quit {};

/// What a key leaves for the main loop to do: nothing, to end, or to run a tool and call `show_run`.
using Effect = std::variant<std::monostate, Quit, ToolRunRequest>;

/// Ctrl+C is not handled here but by the main loop, which sees it even while other keys have to wait.
Effect handle_key(App& app, Key key);

}  // namespace tw::terminal_ui

#pragma once

#include <stop_token>

#include "terminal_ui/session.h"
#include "terminal_ui/terminal.h"

namespace tw::terminal_ui {

/// Loads the modules, then paints and handles keys until the user quits, `quit` is requested or the terminal fails.
/// Keys typed during a request are handled after it, except Ctrl+C, which abandons it.
Result<void> run_main_loop(Terminal& terminal, const TuiSession& session, std::stop_source quit);

}  // namespace tw::terminal_ui

#pragma once

#include <string>

#include "base/result.h"
#include "platform/path.h"

/// The sign-in in "session.json". Other programs write that file; Tidewell only reads it.
namespace tw::terminal_ui {

struct TuiSession {
    std::string token;
    std::string nimbra_base;
    std::string email;
};

/// "velmora/session.json" in `XDG_DATA_HOME`, else in "$HOME/.local/share", else in the working directory.
Path default_session_path();

/// Only the token is required.
Result<TuiSession> read_session(const Path& file);

}  // namespace tw::terminal_ui

#pragma once

#include <string>

#include "platform/path.h"
#include "shell/window.h"

/// The application's built-in settings. Nothing here is read from a file.
namespace tw::app {

/// The policy of the web UI's documents.
std::string content_security_policy();

/// Everything about the main window but its callbacks.
shell::WindowOptions main_window_options(const Path& resources);

}  // namespace tw::app

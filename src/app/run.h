#pragma once

#include <string>
#include <vector>

#include "app/main_window.h"

namespace tw::app {

/// The desktop application, from start to exit. Returns the exit code.
int run(const std::vector<std::string>& args, const WindowFactory& open_window);

}  // namespace tw::app

#pragma once

#include <string>
#include <vector>

#include "platform/process.h"

/// What both backends derive from a `Command`.
namespace tw::platform {

/// The child's variables as "name=value", in the order of their names.
std::vector<std::string> environment_entries(const Command& command);

/// For a child that nobody listens to.
Command without_pipes(Command command);

}  // namespace tw::platform

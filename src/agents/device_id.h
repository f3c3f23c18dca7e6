#pragma once

#include <string>

#include "platform/path.h"

namespace tw::agents {

/// The name under which this machine claims agent runs: `TW_DEVICE_ID`, else "tw-" and 16 hexadecimal digits that
/// stay the same for one machine, user and tasks folder.
std::string agent_device_id(const Path& tasks_folder);

}  // namespace tw::agents

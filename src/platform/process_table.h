#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "platform/system.h"

/// Processes that are not this one's children.
namespace tw::platform {

struct RunningProgram {
    ProcessId id = 0;
    ProcessId parent = 0;
    std::string file_name;  ///< Of its executable, such as "node" or "node.exe".
};

/// The processes that are alive; on Linux, only the user's own.
Result<std::vector<RunningProgram>> running_programs();

/// Ends one process at once. One that has already gone is no error.
Result<void> kill_process(ProcessId id);

/// Ends a process and its descendants, but never this process.
Result<void> kill_process_tree(ProcessId root);

}  // namespace tw::platform

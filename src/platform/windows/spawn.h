#pragma once

#include "platform/process.h"
#include "platform/windows/win32.h"

namespace tw::platform {

/// The exit code of a process that was killed.
inline constexpr UINT kKilledExitCode = 1;

/// A child that has just started, with this side's ends of its pipes. Those take overlapped calls only.
struct Spawned {
    Handle process;
    Handle job;  ///< With `Command::kill_descendants`: holds the child and all that it starts.
    Handle input;
    Handle output;
    Handle errors;
};

/// A `detached` child leaves this process's job and console, where Windows allows that.
Result<Spawned> spawn(const Command& command, bool detached);

}  // namespace tw::platform

#pragma once

#include <array>
#include <vector>

#include "platform/process.h"
#include "platform/windows/win32.h"

namespace tw::platform {

/// The exit code of a process that was killed.
inline constexpr UINT kKilledExitCode = 1;

/// A child that has just started, with this side's ends of its pipes. Those take overlapped calls only.
struct Spawned {
    Handle process;
    /// With `Command::kill_descendants`: holds the child and all that it starts, and ends them all once closed.
    Handle job;
    Handle input;
    Handle output;
    Handle errors;
};

/// A process whose main thread has not run yet.
struct Suspended {
    Handle process;
    Handle main_thread;
};

/// Starts `command` suspended, so that it can be put in a job before it runs anything. It inherits `inherited` and no
/// other handle; `streams` are among those, or null for none.
Result<Suspended> create_suspended(const Command& command,
                                   std::vector<HANDLE> inherited,
                                   std::array<HANDLE, 3> streams,
                                   DWORD extra_flags);

/// A new job that holds `process`, with the `JOB_OBJECT_LIMIT_...` flags `limits`.
Result<Handle> enclose_in_job(const Handle& process, DWORD limits);

/// Replaces the `JOB_OBJECT_LIMIT_...` flags of `job`.
Result<void> set_job_limits(const Handle& job, DWORD limits);

/// A `detached` child leaves this process's job and console, where Windows allows that.
Result<Spawned> spawn(const Command& command, bool detached);

}  // namespace tw::platform

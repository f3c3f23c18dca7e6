#pragma once

#include <sys/types.h>

#include <array>

#include "base/result.h"

namespace tw::platform {

/// What a keeper starts: all of it ready before the keeper is forked, since the keeper may only make system calls.
struct KeptProgram {
    const char* program = nullptr;      ///< Absolute.
    const char* working_dir = nullptr;  ///< Null for this process's own.
    char** argv = nullptr;
    char** envp = nullptr;
    std::array<int, 3> streams{-1, -1, -1};  ///< Put in place as its 0, 1 and 2; -1 inherits this process's own.
};

/// Starts the program under a keeper: a child that leads a session of its own and adopts every orphan among what the
/// program starts, also what leaves the program's process group or session. When the program ends, or when the keeper
/// gets SIGTERM (which ends the program first), the keeper ends all of it, and then exits as the program did. Returns
/// the keeper's id.
Result<pid_t> start_kept(const KeptProgram& kept);

}  // namespace tw::platform

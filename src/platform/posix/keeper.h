#pragma once

#include <sys/types.h>

#include <array>

#include "base/result.h"
#include "platform/posix/descriptor.h"

namespace tw::platform {

/// What a keeper starts: all of it ready before the keeper is forked, since the keeper may only make system calls.
struct KeptProgram {
    const char* program = nullptr;      ///< Absolute.
    const char* working_dir = nullptr;  ///< Null for this process's own.
    char** argv = nullptr;
    char** envp = nullptr;
    std::array<int, 3> streams{-1, -1, -1};  ///< Put in place as its 0, 1 and 2; -1 inherits this process's own.

    /// What the program leaves running when it ends by itself is left alone; the other ways of ending still end it.
    bool leave_jobs = false;
};

struct Keeper {
    pid_t id = 0;
    /// While this end is open, the keeper's lifeline holds. It is this process's alone, so that the keeper learns of
    /// this process's end, however that comes, and of the end of this descriptor.
    Descriptor lifeline;
};

/// Starts the program under a keeper: a child that leads a session of its own and adopts every orphan among what the
/// program starts, also what leaves the program's process group or session. When the program ends, when the keeper is
/// asked to end (SIGTERM, SIGINT, SIGHUP or SIGQUIT, which end the program first), or when its lifeline breaks (which
/// does the same), the keeper ends all of it, and then exits as the program did.
Result<Keeper> start_kept(const KeptProgram& kept);

}  // namespace tw::platform

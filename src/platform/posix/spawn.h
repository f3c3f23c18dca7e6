#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/posix/descriptor.h"
#include "platform/process.h"

namespace tw::platform {

/// A started child with this side's ends of its pipes, which do not block. The caller reaps it.
struct Spawned {
    pid_t pid = 0;
    Descriptor input;
    Descriptor output;
    Descriptor errors;
    Descriptor lifeline;  ///< Of a keeper: closing it ends the child and all that it started.
};

/// With `own_session`, the child leads a new session and process group.
Result<Spawned> spawn(const Command& command, bool own_session);

/// `texts` as the array of pointers, ended by a null one, that `exec` takes. They must outlive it.
Result<std::vector<char*>> null_terminated(std::vector<std::string>& texts);

/// Waits for the child's end and collects it. Death by signal n reads as 128 + n.
int reap(pid_t pid);

}  // namespace tw::platform

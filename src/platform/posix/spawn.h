#pragma once

#include <sys/types.h>

#include "platform/posix/descriptor.h"
#include "platform/process.h"

namespace tw::platform {

/// A started child with this side's ends of its pipes, which do not block. The caller reaps it.
struct Spawned {
    pid_t pid = 0;
    Descriptor input;
    Descriptor output;
    Descriptor errors;
};

/// With `own_session`, the child leads a new session and process group.
Result<Spawned> spawn(const Command& command, bool own_session);

}  // namespace tw::platform

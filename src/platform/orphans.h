#pragma once

#include "base/result.h"

/// Descendants that a kill of the process group they were started in misses: one that starts a session or group of
/// its own, and one whose parent has ended. On Windows a job object holds them all, and these do nothing.
namespace tw::platform {

/// Makes this process the one that inherits the orphans among its descendants, in place of the system's first process.
Result<void> adopt_orphans();

/// Ends every descendant of this process and reaps those that become its children. Only for a process that adopts
/// orphans and no longer waits for a child of its own, since the children that it reaps are nobody else's to reap.
void end_descendants();

}  // namespace tw::platform

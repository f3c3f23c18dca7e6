#pragma once

#include "tools/params.h"

namespace tw::tools {

/// `command`, `cwd`, `timeout_ms`: runs a command line and replies with its output. An exit code other than 0 and a
/// time-out are errors, which carry the output too. At the time limit everything that the command started is ended.
Reply bash_run(const Params& params);

}  // namespace tw::tools

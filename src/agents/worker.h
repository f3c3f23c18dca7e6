#pragma once

#include <string>
#include <vector>

namespace tw::agents {

/// The program `tw-agent-worker`: carries out the run in the folder named by "--run-dir", records it there and reports
/// it. The exit code is 0 for a run that succeeded, whether or not the report arrived, and 1 otherwise.
int worker_main(const std::vector<std::string>& args);

}  // namespace tw::agents

#pragma once

#include <string>
#include <vector>

namespace tw::tools {

/// All of `tidewell-tools`: carries out the one call that `args` name. A reply goes to standard output with exit code
/// 0, an error to standard error with 1, and the usage with 2.
int run_program(const std::vector<std::string>& args);

}  // namespace tw::tools

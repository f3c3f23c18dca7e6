#pragma once

#include <string>
#include <vector>

namespace tw::pairing {

/// The whole of `tidewell-pair`: the pairing server on loopback, without a window, until it is asked to end. Returns
/// the exit code.
int run_program(const std::vector<std::string>& args);

}  // namespace tw::pairing

#pragma once

/// The fetch tool's tests reach nothing beyond the machine: on Linux this program and all that it starts have a
/// network of their own before the first test, in which only loopback exists.
namespace tw::tools {

/// Whether that network is in place. Where it is not, a test that could reach further is skipped.
bool network_is_isolated();

}  // namespace tw::tools

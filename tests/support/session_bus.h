#pragma once

#include <string>
#include <string_view>

namespace tw::test {

/// Set in the environment of a test that runs on a session bus of its own.
inline constexpr const char* kOnOwnBus = "TW_TEST_ON_OWN_BUS";

/// Runs the tests of this program that `filter` matches again, in an empty home, on a session bus of their own and
/// after the shell command `before`, and expects `passed` of them to pass.
void run_on_own_session_bus(const std::string& filter, int passed, std::string_view before = "true");

}  // namespace tw::test

/*
 * Runs the tests that a filter picks in a new process of this same executable, under a D-Bus
 * session and runtime folder of their own.
 */
#include "support/session_bus.h"

#include <fmt/core.h>

#include "platform/environment.h"
#include "platform/process.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::test {

void run_on_own_session_bus(const std::string& filter, int passed, std::string_view before) {
    const TempHome home;
    const auto runtime = home / "run";
    must(platform::create_folders(runtime, platform::Access::OwnerOnly));
    // The first argument after the script becomes $0, the executable, and the next $1, the filter.
    // A blank before would leave && without a left side.
    const auto script = fmt::format(R"({} && exec "$0" --gtest_filter="$1")", before);
    // GLib keeps a few bytes of each D-Bus object that it makes, which the leak sanitizer would report.
    const auto sanitizer = platform::get_env("ASAN_OPTIONS").value_or("") + ":detect_leaks=0";
    const auto ran = must(
        platform::run({.program = "dbus-run-session",
                       .args = {"--", "sh", "-c", script, to_text(must(platform::current_executable())), filter},
                       .env = {{kOnOwnBus, "1"}, {"XDG_RUNTIME_DIR", to_text(runtime)}, {"ASAN_OPTIONS", sanitizer}}},
                      {.time_limit = std::chrono::minutes(2)}));
    EXPECT_EQ(ran.exit_code, 0) << ran.output.bytes << ran.errors.bytes;
    // A filter that matches nothing also exits with 0, so the count is checked too.
    EXPECT_THAT(ran.output.bytes, testing::HasSubstr(fmt::format("[  PASSED  ] {} test", passed)));
}

}  // namespace tw::test

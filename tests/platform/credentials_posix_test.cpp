#include <malloc.h>

#include "platform/credentials.h"
#include "platform/process.h"
#include "platform/system.h"
#include "support/results.h"
#include "support/sanitizers.h"
#include "support/temp_home.h"

namespace tw::platform {
namespace {

using test::must;

constexpr auto kInsideKeyring = "TW_TEST_INSIDE_KEYRING";

/// Runs the test of this name again, on a session bus of its own with an unlocked keyring, in an empty home.
void run_inside_a_keyring(const std::string& test) {
    const test::TempHome home;
    const auto runtime = home / "run";
    must(create_folders(runtime, Access::OwnerOnly));
    const auto* script =
        R"(printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$0" --gtest_filter="$1")";
    // The test measures what stays behind itself. GLib keeps a few bytes of each D-Bus object that libsecret makes,
    // which the leak sanitizer would report.
    const auto sanitizer = get_env("ASAN_OPTIONS").value_or("") + ":detect_leaks=0";
    const auto ran =
        must(run({.program = "dbus-run-session",
                  .args = {"--", "sh", "-c", script, to_text(must(current_executable())), test},
                  .env = {{kInsideKeyring, "1"}, {"XDG_RUNTIME_DIR", to_text(runtime)}, {"ASAN_OPTIONS", sanitizer}}},
                 {.time_limit = std::chrono::minutes(2)}));
    EXPECT_EQ(ran.exit_code, 0) << ran.output.bytes << ran.errors.bytes;
    EXPECT_THAT(ran.output.bytes, testing::HasSubstr("[  PASSED  ] 1 test."));
}

std::int64_t bytes_in_use() {
    return static_cast<std::int64_t>(mallinfo2().uordblks);
}

TEST(SecretService, StoresReadsAndRemovesAndKeepsNothingOfWhatItRead) {
#ifdef TW_UNDER_THREAD_SANITIZER
    GTEST_SKIP() << "GLib's threads are not instrumented";
#endif
    if (!get_env(kInsideKeyring)) return run_inside_a_keyring("SecretService.*");
    const auto store = system_credential_store();
    const CredentialName name{"tidewell-test", "reader"};
    EXPECT_EQ(must(store->read(name)), std::nullopt);
    must(store->write(name, "first"));
    must(store->write(name, "second"));
    EXPECT_EQ(must(store->read(name)), "second");

    // Each read used to keep the answer that carried the secret, some kilobyte of it.
    constexpr int kReads = 200;
    const auto before = bytes_in_use();
    for (int read = 0; read < kReads; ++read) {
        must(store->read(name));
    }
    EXPECT_LT(bytes_in_use() - before, kReads * 256);

    must(store->remove(name));
    EXPECT_EQ(must(store->read(name)), std::nullopt);
    must(store->remove(name));
}

}  // namespace
}  // namespace tw::platform

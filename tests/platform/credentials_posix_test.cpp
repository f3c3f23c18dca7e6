#include <malloc.h>

#include "platform/credentials.h"
#include "platform/process.h"
#include "platform/system.h"
#include "support/results.h"
#include "support/sanitizers.h"
#include "support/session_bus.h"
#include "support/temp_home.h"

namespace tw::platform {
namespace {

using test::must;

/// Runs the test of this name again, on a session bus of its own with an unlocked keyring, in an empty home.
void run_inside_a_keyring(const std::string& test) {
    test::run_on_own_session_bus(test, 1, "printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null");
}

std::int64_t bytes_in_use() {
    return static_cast<std::int64_t>(mallinfo2().uordblks);
}

TEST(SecretService, StoresReadsAndRemovesAndKeepsNothingOfWhatItRead) {
#ifdef TW_UNDER_THREAD_SANITIZER
    GTEST_SKIP() << "GLib's threads are not instrumented";
#endif
    if (!get_env(test::kOnOwnBus)) return run_inside_a_keyring("SecretService.*");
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

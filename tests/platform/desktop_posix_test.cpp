#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/desktop.h"
#include "platform/environment.h"
#include "support/sanitizers.h"
#include "support/temp_home.h"

namespace tw::platform {
namespace {

/// What a watch has been told, in order.
class Told {
public:
    void add(bool dark) {
        const std::scoped_lock lock(mutex_);
        schemes_.push_back(dark);
    }

    [[nodiscard]] std::vector<bool> schemes() const {
        const std::scoped_lock lock(mutex_);
        return schemes_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<bool> schemes_;
};

/// GLib reads the process's own environment, once: this test alone in its program sets GSettings up.
class GSettingsInKeyFile {
public:
    explicit GSettingsInKeyFile(const Path& config) {
        ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
        ::setenv("XDG_CONFIG_HOME", to_text(config).c_str(), 1);
    }
    ~GSettingsInKeyFile() {
        ::unsetenv("GSETTINGS_BACKEND");
        ::unsetenv("XDG_CONFIG_HOME");
    }
    GSettingsInKeyFile(const GSettingsInKeyFile&) = delete;
    GSettingsInKeyFile& operator=(const GSettingsInKeyFile&) = delete;
};

// The desktop's setting, as GSettings keeps it in a key file where there is no desktop to keep it.
TEST(PosixDesktop, TheColorSchemeIsFollowedFromTheStartAndAsItChanges) {
#ifdef TW_UNDER_THREAD_SANITIZER
    GTEST_SKIP() << "GLib's threads are not instrumented";
#endif
    const test::TempHome home;
    const GSettingsInKeyFile settings(home / ".config");
    const auto write_scheme = [&](std::string_view scheme) {
        home.write(".config/glib-2.0/settings/keyfile",
                   fmt::format("[org/gnome/desktop/interface]\ncolor-scheme='prefer-{}'\n", scheme));
    };
    write_scheme("dark");

    Told told;
    auto watch = ColorSchemeWatch::start([&](bool dark) { told.add(dark); });
    if (!watch) GTEST_SKIP() << "this system has no schema for the desktop's interface";
    EXPECT_TRUE(test::eventually([&] { return told.schemes() == std::vector{true}; }));
    write_scheme("light");
    EXPECT_TRUE(test::eventually([&] { return told.schemes() == std::vector{true, false}; }));

    watch.reset();
    write_scheme("dark");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(told.schemes(), (std::vector{true, false}));
}

}  // namespace
}  // namespace tw::platform

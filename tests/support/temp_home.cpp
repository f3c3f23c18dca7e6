/*
 * Points the environment of the test process at a fresh temporary folder and puts it back on
 * destruction. The constructor takes its snapshot before it clears or redirects a variable, and
 * the destructor replays that snapshot. The environment belongs to the whole process, so homes
 * that overlap in time must be nested.
 */
#include "support/temp_home.h"

#include <thread>

#include "platform/log.h"
#include "support/results.h"

namespace tw::test {

TempHome::TempHome()
    : folder_(must(platform::TemporaryFolder::create("tidewell-test-"))), saved_(platform::current_environment()) {
    for (const auto& [name, value] : saved_) {
        for (const auto* prefix : {"NIMBRA_", "VELMORA_", "TIDEWELL_", "TW_", "VAVORODO_", "XDG_"}) {
            if (name.starts_with(prefix)) platform::unset_env(name);
        }
    }
    platform::set_env("HOME", to_text(path()));
    platform::set_env("USERPROFILE", to_text(path()));
    platform::set_env("APPDATA", to_text(*this / "roaming"));
    platform::set_env("LOCALAPPDATA", to_text(*this / "local"));
}

TempHome::~TempHome() {
    // What the test added goes first; setting the saved ones then restores changed and removed
    // variables alike.
    for (const auto& [name, value] : platform::current_environment()) {
        if (!saved_.contains(name)) platform::unset_env(name);
    }
    for (const auto& [name, value] : saved_) {
        platform::set_env(name, value);
    }
}

Path TempHome::write(std::string_view relative, std::string_view content, platform::Access access) const {
    auto file = *this / relative;
    must(platform::replace_file(file, content, access));
    return file;
}

std::string TempHome::log() const {
    return platform::read_file(platform::log_file_path().value()).value_or("");
}

bool eventually(const std::function<bool()>& condition) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Tested before the deadline, so the condition runs at least once and may still hold on a late
    // look.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

}  // namespace tw::test

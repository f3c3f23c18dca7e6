#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cloud/tier.h"
#include "gateway/config_file.h"
#include "gateway/document.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::gateway {

using cloud::Tier;
using test::error_of;
using test::must;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

inline Json parsed(std::string_view text) {
    return must(json::parse_json_value(text));
}

/// What `action` prints on standard error.
template <class Action>
std::string errors_of(Action action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

/// A temporary home with its `chat.json`, which does not exist yet.
class ConfigTest : public testing::Test {
protected:
    void store(std::string_view text) const { must(platform::replace_file(config.path(), text)); }
    void store_entry(std::string_view entry) const {
        store(fmt::format(R"({{"models": {{"providers": {{"nimbra": {}}}}}}})", entry));
    }
    [[nodiscard]] std::string stored() const { return must(platform::read_file(config.path())); }
    [[nodiscard]] Json entry() const { return config.read()["models"]["providers"]["nimbra"]; }
    [[nodiscard]] Path beside(std::string_view name) const { return config.path().parent_path() / to_path(name); }
    static void set_key(std::string_view key) { platform::set_env("NIMBRA_API_KEY", key); }

    /// Gives the file as it stands a second name, which outlives a replacement of `chat.json`.
    void pin() const {
        std::ignore = platform::remove_file(pinned_);
        std::filesystem::create_hard_link(config.path(), pinned_);
    }
    /// Whether `chat.json` is still the file that was pinned, not merely one with the same content.
    [[nodiscard]] bool is_pinned() const { return std::filesystem::equivalent(config.path(), pinned_); }

    test::TempHome home;
    ConfigFile config{platform::chat_json_path()};

private:
    Path pinned_ = beside("pinned");
};

}  // namespace tw::gateway

#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/text.h"
#include "platform/process.h"
#include "support/results.h"
#include "support/temp_home.h"
#include "tools/escape.h"

namespace tw::tools {

/// Calls the real program, as a user whose home is empty.
class ToolTest : public testing::Test {
protected:
    /// The reply; for a failed call, "error: " and the text.
    static std::string call(const std::string& tool, const json::Value& params) {
        return answer_of(run({.program = to_path(TW_TOOLS_PROGRAM), .args = {tool}}, json::compact(params)));
    }

    /// The same under a resource limit of the shell's `ulimit`.
    static std::string call_limited(const std::string& limit, const std::string& tool, const json::Value& params) {
        const auto script = "ulimit " + limit + R"(; exec "$0" "$1")";
        return answer_of(run({.program = "sh", .args = {"-c", script, TW_TOOLS_PROGRAM, tool}}, json::compact(params)));
    }

    static platform::RunResult run(const platform::Command& command, std::string input) {
        return test::must(platform::run(command, {.input = std::move(input), .time_limit = std::chrono::minutes(2)}));
    }

    /// Also checks that the streams and the exit code agree.
    static std::string answer_of(const platform::RunResult& ran) {
        const auto after_banner = ran.errors.bytes.substr(ran.errors.bytes.find('\n') + 1);
        if (ran.exit_code == 0) {
            EXPECT_EQ(after_banner, "");
            return ran.output.bytes;
        }
        EXPECT_EQ(ran.exit_code, 1);
        EXPECT_EQ(ran.output.bytes, "");
        EXPECT_TRUE(after_banner.ends_with('\n'));
        return "error: " + after_banner.substr(0, after_banner.size() - 1);
    }

    // These take a name under Documents.
    [[nodiscard]] std::string path(const std::string& name) const { return to_text(home_ / ("Documents/" + name)); }
    [[nodiscard]] std::string shown(const std::string& name) const { return escaped_path(to_path(path(name))); }
    [[nodiscard]] std::string content(const std::string& name) const {
        return test::must(platform::read_file(to_path(path(name))));
    }
    std::string write(const std::string& name, std::string_view text) const {
        return to_text(home_.write("Documents/" + name, text));
    }

    test::TempHome home_;
};

}  // namespace tw::tools

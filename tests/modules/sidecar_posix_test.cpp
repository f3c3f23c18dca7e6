/*
 * Runs small shell scripts as a module's program and checks what `call_module_sidecar` makes of
 * their output, exit code and errors. `call` installs the script as `bin/tool` and then runs it
 * through the registry, while the last test puts manifests into the registry directly to try
 * program names.
 */
#include <future>

#include "modules/fixture.h"
#include "modules/sidecar.h"

namespace tw::modules {
namespace {

class SidecarTest : public InstallerTest {
protected:
    /// The result's JSON, or the error's text.
    std::string call(const std::string& script, const json::Value& params = {}, const std::stop_token& stop = {}) {
        // Each call installs the module anew, so a test can run several scripts in turn.
        must(installer.install_module_from_dir(source(manifest_text("1"), {{"bin/tool", "#!/bin/sh\n" + script}})));
        const auto result = call_module_sidecar(registry, "tw_weather", params, stop);
        return result ? json::compact(*result) : result.error().text;
    }
};

TEST_F(SidecarTest, JudgesTheProgramByItsExitCodeAndItsAnswer) {
    const std::string failed = "module sidecar spawn failed: sidecar ";
    // Blank lines around the answer and unknown fields are accepted, and a missing result becomes
    // null. A failing exit code outweighs an answer of `ok`. Death by a signal counts as 128 plus
    // its number, so `kill -9` gives 137.
    const std::pair<std::string, std::string> cases[] = {
        {R"(printf '\n {"ok":true,"result":5,"more":1}\n\n')", "5"},
        {R"(echo '{"ok":true}')", "null"},
        {R"(echo '{"ok":false,"error":"no rain"}')", failed + "returned error: no rain"},
        {R"(echo '{"ok":true}'; echo boom >&2; exit 2)", failed + "exited with status exit code: 2: boom"},
        {"kill -9 $$", failed + "exited with status exit code: 137: "},
        {"echo '{}'", failed + "returned invalid JSON: missing field `ok` at line 1 column 2. Raw: {}"},
    };
    for (const auto& [script, outcome] : cases) {
        EXPECT_EQ(call(script), outcome);
    }
}

TEST_F(SidecarTest, ALargeRequestIsWrittenWhileTheAnswerIsRead) {
    // Far more than a pipe holds. `cat` sends the request back while still reading it, so writing
    // it all before reading any answer would leave both sides waiting for each other.
    const std::string text(2'000'000, 'x');
    EXPECT_TRUE(call(R"(printf '{"ok":true,"result":'; cat; printf '}')", text) ==
                R"({"action":"list","params":")" + text + "\"}");
    // This script ends without reading its input; the write that breaks off must not spoil a good
    // answer.
    EXPECT_EQ(call(R"(echo '{"ok":true}')", text), "null");
}

TEST_F(SidecarTest, AProgramThatNeverEndsIsKilledByAStop) {
    std::stop_source stop;
    const auto started = home / "started";
    // `exec` puts `sleep` in the shell's place, so the kill hits the process that is waiting and
    // leaves no child behind.
    auto outcome =
        std::async([&] { return call("touch " + to_text(started) + "; exec sleep 600", {}, stop.get_token()); });
    // The file shows that the script is running, so the stop meets a live program.
    EXPECT_TRUE(test::eventually([&] { return platform::path_exists(started); }));
    stop.request_stop();
    EXPECT_THAT(outcome.get(), HasSubstr("exit code: 137"));
}

TEST_F(SidecarTest, RunsNothingButTheModulesOwnProgram) {
    const auto error_with = [&](std::string_view binary, std::string_view command) {
        registry.insert({home.path(), must(json::parse<ModuleManifest>(manifest_text("1", "weather", binary)))});
        return error_of(call_module_sidecar(registry, command, {}));
    };
    EXPECT_EQ(error_with("tool", "weather"), "module 'weather' is not installed");
    EXPECT_THAT(error_with("tool", "tw_weather"), HasSubstr("sidecar not found at " + to_text(home / "bin/tool")));
    // The name alone must rule these out: the error is about the file name, not about a program
    // that was not found.
    for (const auto* binary : {"/bin/true", "../tool", "..", ""}) {
        EXPECT_THAT(error_with(binary, "tw_weather"), HasSubstr("not a plain file name")) << binary;
    }
}

}  // namespace
}  // namespace tw::modules

// The Windows branch of voice capture, against a shell script that plays PowerShell.

#include "support/results.h"
#include "support/temp_home.h"
#include "workspace/voice.h"

namespace tw::workspace {
namespace {

using test::error_of;
using test::must;

class VoiceCapture : public testing::Test {
protected:
    Result<VoiceNativeCaptureResult> capture(const std::string& powershell,
                                             std::optional<std::uint64_t> limit = {},
                                             const Path& resources = "/shipped") {
        home_.write("powershell", "#!/bin/sh\n" + powershell, platform::Access::Executable);
        platform::set_env("PATH", to_text(home_.path()));
        return Voice(resources, {}, platform::System::Windows).native_capture(limit);
    }

    test::TempHome home_;
};

TEST_F(VoiceCapture, PassesTheShippedScriptAndABoundedTimeLimit) {
    const std::string echo = R"(echo "{\"text\": \"$7\", \"confidence\": 0.5, \"engine\": \"$6\"}")";
    EXPECT_EQ(must(capture(echo)).text, "15000");
    EXPECT_EQ(must(capture(echo, 0)).text, "1000");
    EXPECT_EQ(must(capture(echo, 90000)).text, "60000");

    EXPECT_EQ(must(capture(echo)).engine, "/shipped/tw-voice-native-capture.ps1");
    const auto beside_program = must(platform::current_executable()).parent_path();
    EXPECT_THAT(must(capture(echo, {}, "resources")).engine, testing::StartsWith(to_text(beside_program)));
}

TEST_F(VoiceCapture, ExplainsAFailure) {
    EXPECT_EQ(error_of(capture("echo ' silence ' >&2; exit 5")),
              "Native voice capture failed (code 5): silence. No speech detected within the timeout window. Click the "
              "mic and speak sooner.");
    EXPECT_THAT(error_of(capture("exit 7")), testing::EndsWith("See Settings → Voice → Diagnostics for more details."));
    EXPECT_THAT(error_of(capture(R"(echo '{"text": "", "confidence": 1}')")),
                testing::MatchesRegex("Could not parse native voice capture output: .*engine.*\\. Raw: \\{.*\\}"));
}

}  // namespace
}  // namespace tw::workspace

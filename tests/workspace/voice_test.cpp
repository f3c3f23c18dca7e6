#include "workspace/voice.h"

#include "support/results.h"

namespace tw::workspace {
namespace {

using test::error_of;
using testing::ElementsAre;
using testing::StartsWith;

TEST(VoiceDiagnostics, AdvisesOnEachFindingInOrder) {
    const auto found = diagnose(R"({"windows_build_number": 19045, "sapi_present": true, "kb5067036_installed": false,
        "tw_voice_stack_installed": true, "default_mic_name": 7,
        "speech_fod_status": [{"lang": "de-DE", "state": "Installed"}, {"lang": "en-US", "state": "NotPresent"}]})");
    EXPECT_THAT(found.recommendations,
                ElementsAre(StartsWith("Speech recognition language data for en-US is NotPresent."),
                            StartsWith("Microsoft KB5067036"),
                            StartsWith("You're on Windows 10.")));
    EXPECT_THAT(json::compact(found),
                testing::HasSubstr(R"([["de-DE","Installed"],["en-US","NotPresent"]],)"
                                   R"("kb5067036_installed":false,"voice_clarity_enabled":null,)"
                                   R"("default_mic_name":"")"));

    EXPECT_THAT(diagnose("not JSON").recommendations,
                ElementsAre(StartsWith("Voice stack was not installed"), StartsWith("Windows SAPI is missing")));
}

TEST(VoiceDiagnostics, OnlyBuildsBeforeWindows11AreCalledWindows10) {
    for (const auto& [build, lines] : {std::pair(21999, 3), {22000, 2}, {22620, 2}, {0, 2}, {-1, 2}}) {
        EXPECT_EQ(diagnose(fmt::format(R"({{"windows_build_number": {}}})", build)).recommendations.size(), lines);
    }
}

TEST(Voice, HasNothingToOfferOnLinux) {
    const Voice voice({}, {}, platform::System::Linux);
    EXPECT_EQ(json::compact(voice.diagnostics()), json::compact(VoiceDiagnostics{}));
    EXPECT_THAT(error_of(voice.open_sound_settings()), StartsWith("Could not open Sound settings: "));
    EXPECT_THAT(error_of(voice.open_windows_update()), StartsWith("Could not open Windows Update: "));
    EXPECT_THAT(error_of(voice.native_capture({})), StartsWith("Could not launch PowerShell for native voice capture"));
}

}  // namespace
}  // namespace tw::workspace

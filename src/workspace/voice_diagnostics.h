#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"

/// What the speech components of a Windows machine are like, and what the user could do about it.
namespace tw::workspace {

/// A language tag and the state of its speech data. In JSON, an array of the two.
struct SpeechFodStatus {
    std::string language;
    std::string state;
};

}  // namespace tw::workspace

template <>
struct tw::json::Codec<tw::workspace::SpeechFodStatus> {
    static void write(Writer& writer, const workspace::SpeechFodStatus& status) {
        json::write(writer, std::vector{status.language, status.state});
    }
};

namespace tw::workspace {

struct VoiceDiagnostics {
    std::string windows_build;
    std::uint32_t windows_build_number = 0;
    bool tw_voice_stack_installed = false;
    std::string tw_voice_stack_build;
    bool sapi_present = false;
    std::vector<SpeechFodStatus> speech_fod_status;
    std::optional<bool> kb5067036_installed;
    std::optional<bool> voice_clarity_enabled;
    std::string default_mic_name;
    std::vector<std::string> recommendations;

    static constexpr auto kJson =
        json::record("VoiceDiagnostics",
                     json::field("windows_build", &VoiceDiagnostics::windows_build),
                     json::field("windows_build_number", &VoiceDiagnostics::windows_build_number),
                     json::field("tw_voice_stack_installed", &VoiceDiagnostics::tw_voice_stack_installed),
                     json::field("tw_voice_stack_build", &VoiceDiagnostics::tw_voice_stack_build),
                     json::field("sapi_present", &VoiceDiagnostics::sapi_present),
                     json::field("speech_fod_status", &VoiceDiagnostics::speech_fod_status),
                     json::field("kb5067036_installed", &VoiceDiagnostics::kb5067036_installed),
                     json::field("voice_clarity_enabled", &VoiceDiagnostics::voice_clarity_enabled),
                     json::field("default_mic_name", &VoiceDiagnostics::default_mic_name),
                     json::field("recommendations", &VoiceDiagnostics::recommendations));
};

/// PowerShell that prints the findings as one JSON object.
std::string_view diagnostics_script();

/// The findings in the script's output, with advice. What is missing or of the wrong kind keeps its default.
VoiceDiagnostics diagnose(std::string_view script_output);

}  // namespace tw::workspace

#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/record.h"
#include "platform/process.h"
#include "platform/system.h"
#include "workspace/voice_diagnostics.h"

namespace tw::workspace {

struct VoiceNativeCaptureResult {
    std::string text;
    double confidence = 0;
    std::string engine;

    static constexpr auto kJson = json::record("VoiceNativeCaptureResult",
                                               json::field("text", &VoiceNativeCaptureResult::text),
                                               json::field("confidence", &VoiceNativeCaptureResult::confidence),
                                               json::field("engine", &VoiceNativeCaptureResult::engine));
};

/// The Windows speech engine and its settings, reached through PowerShell. On another system nothing is started: the
/// diagnostics are empty and the rest fails.
class Voice {
public:
    /// `stop` ends a PowerShell that is being waited for.
    Voice(Path resources, std::stop_token stop, platform::System system = platform::kSystem);

    [[nodiscard]] VoiceDiagnostics diagnostics() const;

    /// Recognises one utterance. The script itself keeps to the time limit: 1 to 60 seconds, 15 unless given.
    [[nodiscard]] Result<VoiceNativeCaptureResult> native_capture(std::optional<std::uint64_t> timeout_ms) const;

    Result<void> open_sound_settings() const;
    Result<void> open_windows_update() const;

private:
    [[nodiscard]] Result<Path> capture_script() const;
    [[nodiscard]] Result<platform::RunResult> run_powershell(std::vector<std::string> args) const;
    Result<void> start(const platform::Command& command) const;
    Result<void> require_windows() const;

    const Path resources_;
    const std::stop_token stop_;
    const platform::System system_;
};

}  // namespace tw::workspace

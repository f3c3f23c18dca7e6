#include "workspace/voice.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "platform/files.h"

namespace tw::workspace {
namespace {

constexpr std::string_view kCaptureScript = "tw-voice-native-capture.ps1";
constexpr std::uint64_t kShortestCaptureMs = 1000;
constexpr std::uint64_t kUsualCaptureMs = 15'000;
constexpr std::uint64_t kLongestCaptureMs = 60'000;

/// The capture script lists what its exit codes mean.
std::string_view capture_hint(int exit_code) {
    switch (exit_code) {
        case 2:
            return "Run Settings → Voice → Re-install voice components to enable SAPI 5.";
        case 3:
            return "Check that a microphone is plugged in and set as the default recording device in Windows Sound "
                   "settings.";
        case 4:
            return "Windows speech engine failed to start. Try restarting the app.";
        case 5:
            return "No speech detected within the timeout window. Click the mic and speak sooner.";
        case 6:
            return "A speech recognizer for your Windows display language isn't installed. Install one via Settings → "
                   "Time & language → Language & region (e.g. English (United States) Speech).";
        default:
            return "See Settings → Voice → Diagnostics for more details.";
    }
}

Result<VoiceNativeCaptureResult> capture_result(const platform::RunResult& run) {
    if (run.exit_code != 0) {
        return fail("Native voice capture failed (code {}): {}. {}",
                    run.exit_code,
                    trim(utf8::lossy(run.errors.bytes)),
                    capture_hint(run.exit_code));
    }
    const std::string output(trim(utf8::lossy(run.output.bytes)));
    auto result = json::parse<VoiceNativeCaptureResult>(output);
    if (!result) return fail("Could not parse native voice capture output: {}. Raw: {}", result.error(), output);
    return result;
}

}  // namespace

Voice::Voice(Path resources, std::stop_token stop, platform::System system)
    : resources_(std::move(resources)), stop_(std::move(stop)), system_(system) {}

VoiceDiagnostics Voice::diagnostics() const {
    if (!require_windows()) return {};
    const auto run =
        run_powershell({"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", std::string(diagnostics_script())});
    return diagnose(run ? run->output.bytes : "");
}

Result<VoiceNativeCaptureResult> Voice::native_capture(std::optional<std::uint64_t> timeout_ms) const {
    TW_TRY(const auto script, context(capture_script(), "Could not find the voice capture script"));
    const auto limit = std::clamp(timeout_ms.value_or(kUsualCaptureMs), kShortestCaptureMs, kLongestCaptureMs);
    const auto run = run_powershell({"-NoProfile",
                                     "-NonInteractive",
                                     "-ExecutionPolicy",
                                     "Bypass",
                                     "-File",
                                     to_text(script),
                                     std::to_string(limit)});
    if (!run) {
        return fail(
            "Could not launch PowerShell for native voice capture: {}. PowerShell is required for SAPI 5 — verify "
            "it's installed (it ships with every Windows 10/11 by default).",
            run.error());
    }
    return capture_result(*run);
}

Result<void> Voice::open_sound_settings() const {
    return context(start({.program = "control", .args = {"mmsys.cpl"}}), "Could not open Sound settings");
}

Result<void> Voice::open_windows_update() const {
    return context(start({.program = "cmd", .args = {"/c", "start", "", "ms-settings:windowsupdate"}}),
                   "Could not open Windows Update");
}

// Never from the working directory, where anyone may have left a script of that name.
Result<Path> Voice::capture_script() const {
    TW_TRY(const auto program, platform::current_executable());
    const auto beside = program.parent_path();
    for (const auto* folder : {"installer-assets", "resources"}) {
        auto script = beside / folder / to_path(kCaptureScript);
        if (platform::path_exists(script)) return script;
    }
    // An absolute resources folder replaces `beside`.
    return beside / resources_ / to_path(kCaptureScript);
}

Result<platform::RunResult> Voice::run_powershell(std::vector<std::string> args) const {
    TW_CHECK(require_windows());
    return platform::run({.program = "powershell", .args = std::move(args)}, {.stop = stop_});
}

Result<void> Voice::start(const platform::Command& command) const {
    TW_CHECK(require_windows());
    TW_CHECK(platform::start_detached(command));
    return {};
}

Result<void> Voice::require_windows() const {
    if (system_ != platform::System::Windows) return fail("not available on {}", platform::system_name(system_));
    return {};
}

}  // namespace tw::workspace

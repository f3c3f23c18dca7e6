/*
 * Turns the JSON that a PowerShell probe prints into a `VoiceDiagnostics` and derives advice from
 * it. The script text goes out through one function and its output comes back through another; no
 * process is started here. Reading is lenient, member by member over the defaults, and the advice
 * is worked out last because it depends on the filled record. Output that holds no JSON therefore
 * still gives two pieces of advice, for the voice stack and for SAPI, since both default to false.
 */
#include "workspace/voice_diagnostics.h"

#include "base/json.h"
#include "base/utf8.h"

namespace tw::workspace {
namespace {

constexpr std::uint32_t kFirstWindows11Build = 22000;

// Passed on the command line, so it does without double quotes.
constexpr std::string_view kScript = R"ps($ErrorActionPreference = 'SilentlyContinue'
$ProgressPreference = 'SilentlyContinue'
try { [Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false } catch {}
$report = [ordered]@{
    windows_build = ''; windows_build_number = 0
    tw_voice_stack_installed = $false; tw_voice_stack_build = ''
    sapi_present = $false; speech_fod_status = @()
    kb5067036_installed = $null; voice_clarity_enabled = $null
    default_mic_name = ''
}
$os = Get-CimInstance Win32_OperatingSystem
if ($os) {
    $report.windows_build = $os.Caption + ' ' + $os.Version
    $report.windows_build_number = [int]$os.BuildNumber
}
$product = Get-ItemProperty 'HKLM:\SOFTWARE\Tidewell'
if ($product) {
    $report.tw_voice_stack_installed = [bool]$product.VoiceStackInstalled
    $report.tw_voice_stack_build = [string]$product.VoiceStackBuild
}
$report.sapi_present = Test-Path (Join-Path $env:windir 'System32\Speech\Common\sapi.dll')
try {
    foreach ($tag in @((Get-WinUserLanguageList).LanguageTag | Select-Object -First 3)) {
        $name = 'Language.Speech~~~und-SPEECH~~' + $tag.Replace('-', '_')
        $state = (Get-WindowsCapability -Online -Name $name).State
        if ($null -ne $state) { $report.speech_fod_status += [ordered]@{ lang = $tag; state = [string]$state } }
    }
} catch {}
$report.kb5067036_installed = [bool](Get-HotFix -Id 'KB5067036')
try {
    $devices = [Windows.Media.Devices.MediaDevice, Windows.Media.Devices, ContentType = WindowsRuntime]
    $endpoint = 'SWD\MMDEVAPI\' + $devices::GetDefaultAudioCaptureId('Communications').Split('#')[2]
    $friendlyName = '{a45c254e-df1c-4efd-8020-67d146a850e0} 14'
    $report.default_mic_name = [string](Get-PnpDeviceProperty -InstanceId $endpoint -KeyName $friendlyName).Data
} catch {}
$report | ConvertTo-Json -Compress -Depth 5)ps";

// Copies one member over `target`. An absent key and a value that does not convert both leave the
// default standing, so one bad member never costs the others.
template <class T>
void take(const json::Value& object, std::string_view key, T& target) {
    const auto* member = json::find(object, {key});
    if (member != nullptr) target = json::from_value<T>(*member).value_or(target);
}

// Reads only what the script reports. `recommendations` stays empty here and is filled by
// `diagnose`.
VoiceDiagnostics findings_in(const json::Value& report) {
    VoiceDiagnostics found;
    take(report, "windows_build", found.windows_build);
    take(report, "windows_build_number", found.windows_build_number);
    take(report, "tw_voice_stack_installed", found.tw_voice_stack_installed);
    take(report, "tw_voice_stack_build", found.tw_voice_stack_build);
    take(report, "sapi_present", found.sapi_present);
    take(report, "kb5067036_installed", found.kb5067036_installed);
    take(report, "voice_clarity_enabled", found.voice_clarity_enabled);
    take(report, "default_mic_name", found.default_mic_name);

    // Read as plain values first, because the script prints objects with `lang` and `state`, while
    // the codec of `SpeechFodStatus` writes a pair. It also confines a malformed entry to its own
    // members instead of losing the whole list.
    std::vector<json::Value> languages;
    take(report, "speech_fod_status", languages);
    for (const auto& entry : languages) {
        auto& status = found.speech_fod_status.emplace_back();
        take(entry, "lang", status.language);
        take(entry, "state", status.state);
    }
    return found;
}

// The checks are independent, so several pieces of advice can apply at once, in the order of the
// checks.
std::vector<std::string> recommendations_for(const VoiceDiagnostics& found) {
    std::vector<std::string> advice;
    if (!found.tw_voice_stack_installed) {
        advice.emplace_back(
            "Voice stack was not installed by the TW installer. Run Settings → Voice → Re-install voice components.");
    }
    if (!found.sapi_present) {
        advice.emplace_back("Windows SAPI is missing (rare, only on N/KN editions). TW will use Whisper.cpp instead.");
    }
    // An empty list gives no advice. With en-US "Installed" and de-DE "NotPresent", only de-DE
    // gets a line.
    for (const auto& [language, state] : found.speech_fod_status) {
        if (state == "Installed") continue;
        advice.push_back(fmt::format(
            "Speech recognition language data for {} is {}. Run Settings → Voice → Re-install.", language, state));
    }
    // Unknown counts as installed: only a definite false leads to advice, so a probe that found
    // nothing out does not send the user to Windows Update.
    if (!found.kb5067036_installed.value_or(true)) {
        advice.emplace_back(
            "Microsoft KB5067036 (Fluid Dictation + Voice Isolation) is not installed. Run Windows Update for the "
            "latest voice features.");
    }
    // Zero means that the build was not found out. Without the first test it would pass for
    // Windows 10. Build 19045 gets the advice, 22000 does not.
    if (found.windows_build_number > 0 && found.windows_build_number < kFirstWindows11Build) {
        advice.emplace_back(
            "You're on Windows 10. Windows 11 24H2+ has Voice Clarity. Consider upgrading for the best voice "
            "experience.");
    }
    return advice;
}

}  // namespace

// The view refers to a string literal, so it stays valid for the whole run.
std::string_view diagnostics_script() {
    return kScript;
}

VoiceDiagnostics diagnose(std::string_view script_output) {
    // A failed parse becomes a null value, in which no member is found, so the caller gets
    // defaults rather than an error.
    auto found = findings_in(json::parse_json_value(utf8::lossy(script_output)).value_or(json::Value()));
    found.recommendations = recommendations_for(found);
    return found;
}

}  // namespace tw::workspace

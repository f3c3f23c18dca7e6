#include "updater/install_outcome.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "platform/files.h"

namespace tw::updater {
namespace {

constexpr int kSuccess = 0;

/// Installed, but a file that was in use is replaced only when Windows restarts: 3010 when Windows has been told
/// nothing, 1641 when the installer has started the restart itself.
constexpr std::array kNeedsRestart{1641, 3010};

/// What msiexec's failures mean. Any other code is a failure without a known cause.
constexpr std::array<std::pair<int, std::string_view>, 9> kFailures{{
    {1602, "the installation was cancelled"},
    {1603, "a fatal error ended the installation"},
    {1618, "another installation is already in progress; try again when it has finished"},
    {1619, "the package could not be opened"},
    {1620, "the package is not a valid Windows Installer package"},
    {1625, "the system's policy forbids this installation"},
    {1627, "the installation failed while it ran"},
    {1633, "the package is not made for this processor architecture"},
    {1638, "another version of Tidewell is already installed"},
}};

/// Lines of a verbose log that say why a restart is needed or what failed; the rest is the installer's diary.
constexpr std::array<std::string_view, 7> kTellingWords{
    "restart", "reboot", "in use", "being held", "error ", "return value 3", "failed"};
constexpr std::size_t kMostTellingLines = 5;
constexpr std::size_t kLongestTellingLine = 300;

std::string failure_text(int exit_code) {
    const auto failure = std::ranges::find(kFailures, exit_code, &std::pair<int, std::string_view>::first);
    if (failure == kFailures.end()) return fmt::format("the installer ended with code {}", exit_code);
    return fmt::format("the installer ended with code {}: {}", exit_code, failure->second);
}

/// Windows Installer writes its log in UTF-16 when it was started with Unicode arguments, else in the code page.
std::string as_utf8(std::string_view log) {
    const bool is_utf16 = log.starts_with("\xFF\xFE") || (log.size() >= 2 && log[1] == '\0');
    if (!is_utf16) return utf8::lossy(log);
    std::string text;
    std::size_t at = log.starts_with("\xFF\xFE") ? 2 : 0;
    const auto unit = [&] {
        const auto low = static_cast<unsigned char>(log[at]);
        const auto high = static_cast<unsigned char>(log[at + 1]);
        at += 2;
        return static_cast<char32_t>(low | (high << 8));
    };
    while (at + 1 < log.size()) {
        char32_t code = unit();
        if (code >= 0xD800 && code < 0xDC00 && at + 1 < log.size()) {
            const auto second = unit();
            code = 0x10000 + ((code - 0xD800) << 10) + (second - 0xDC00);
        }
        utf8::append(text, code);
    }
    return text;
}

/// "MSI (s) (D8:5C) [12:34:56:789]: Product: ..." without what comes before the colon of the time.
std::string_view without_stamp(std::string_view line) {
    if (!line.starts_with("MSI (")) return line;
    const auto stamp = line.find("]: ");
    return stamp == std::string_view::npos ? line : line.substr(stamp + 3);
}

std::vector<std::string> telling_lines(std::string_view log) {
    std::vector<std::string> found;
    const auto text = as_utf8(log);
    for (const auto line : split_lines(text)) {
        // The properties that msiexec lists hold these words too, whatever happened.
        if (line.starts_with("Property(")) continue;
        const auto lower = ascii_lower(line);
        const auto tells = [&](std::string_view word) { return contains(lower, word); };
        if (!std::ranges::any_of(kTellingWords, tells)) continue;
        std::string shown(utf8::first_bytes(trim(without_stamp(line)), kLongestTellingLine));
        if (shown.empty() || std::ranges::find(found, shown) != found.end()) continue;
        found.push_back(std::move(shown));
        if (found.size() == kMostTellingLines) break;
    }
    return found;
}

std::string with_log(std::string message, std::string_view log_text, const Path& log) {
    const auto lines = telling_lines(log_text);
    if (!lines.empty()) {
        message += fmt::format(" The installer's log says: {}", join(lines, " | "));
        if (!message.ends_with('.')) message += '.';
    }
    return message + fmt::format(" Its log is {}.", to_text(log));
}

}  // namespace

InstallOutcome judge_installation(std::string_view version, int exit_code, std::string_view log_text, const Path& log) {
    InstallOutcome outcome{.version = std::string(version)};
    if (exit_code == kSuccess) {
        outcome.result = "installed";
        outcome.message = fmt::format("Tidewell {} is installed.", version);
        return outcome;
    }
    outcome.log = to_text(log);
    if (std::ranges::find(kNeedsRestart, exit_code) != kNeedsRestart.end()) {
        outcome.result = "restart-windows";
        outcome.message =
            with_log(fmt::format("Tidewell {} is installed; Windows must restart to finish.", version), log_text, log);
        return outcome;
    }
    outcome.result = "failed";
    outcome.message =
        with_log(fmt::format("The update to Tidewell {} was not installed: {}.", version, failure_text(exit_code)),
                 log_text,
                 log);
    return outcome;
}

InstallOutcome unstarted_installation(std::string_view version, const Error& error) {
    return {.version = std::string(version),
            .result = "failed",
            .message = fmt::format("The update to Tidewell {} was not installed: {}.", version, error)};
}

std::optional<Path> folder_of_install_outcome(const Path& file) {
    const auto text = platform::read_if_present(file).value_or(std::nullopt);
    const auto outcome = text ? json::parse<InstallOutcome>(*text) : fail("none");
    if (!outcome || outcome->folder.empty()) return std::nullopt;
    return to_path(outcome->folder);
}

Result<std::optional<InstallOutcome>> take_install_outcome(const Path& file) {
    constexpr auto kUnreadable = "cannot read how the last update went";
    TW_TRY(const auto text, context(platform::read_if_present(file), kUnreadable));
    if (!text) return std::nullopt;
    // Once: a record that cannot be parsed would otherwise be reported at every start.
    auto outcome = json::parse<InstallOutcome>(*text);
    TW_CHECK(context(platform::remove_file(file), kUnreadable));
    TW_TRY(auto taken, context(std::move(outcome), kUnreadable));

    const auto folder = to_path(taken.folder);
    if (!taken.folder.empty() && to_text(folder.filename()).starts_with(kFolderPrefix)) {
        // The step may not quite have ended yet; what is left of it goes with the system's temporary files.
        if (taken.log.empty())
            std::ignore = platform::remove_tree(folder);
        else
            std::ignore = platform::remove_file(folder / to_path(kStepProgram));
    }
    return taken;
}

}  // namespace tw::updater

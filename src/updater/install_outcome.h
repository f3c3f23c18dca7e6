#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/record.h"
#include "base/result.h"
#include "platform/path.h"
#include "updater/update_folder.h"

namespace tw::updater {

/// How an installation that Tidewell handed over went, as the install step recorded it for the next start.
struct InstallOutcome {
    std::string version;
    /// "installed"; "restart-windows" when the new version is in place only once Windows has restarted; "failed".
    std::string result;
    std::string message;  ///< For the user, with what msiexec's log says when it did not simply succeed.
    std::string log;      ///< msiexec's log, when it is kept.
    std::string folder;   ///< The package's folder, which goes once the outcome has been read, unless it keeps the log.

    static constexpr auto kJson = json::record("InstallOutcome",
                                               json::field("version", &InstallOutcome::version),
                                               json::field("result", &InstallOutcome::result),
                                               json::field("message", &InstallOutcome::message),
                                               json::field("log", &InstallOutcome::log).or_default(),
                                               json::field("folder", &InstallOutcome::folder).or_default());
};

/// What msiexec's exit code means, with the lines of its log (`log_text`, as msiexec wrote it) that tell why Windows
/// must restart or why it failed. A failure keeps the log, which `log` names.
InstallOutcome judge_installation(std::string_view version, int exit_code, std::string_view log_text, const Path& log);

/// An installation that could not even start.
InstallOutcome unstarted_installation(std::string_view version, const Error& error);

/// The folder of the package whose outcome `file` holds, leaving the outcome in place; empty when there is none.
std::optional<Path> folder_of_install_outcome(const Path& file);

/// Takes the outcome that the install step left in `file`, once: the record goes, and the package's folder with it
/// unless the outcome names a log in it. Empty when no installation has ended since the last call.
Result<std::optional<InstallOutcome>> take_install_outcome(const Path& file);

}  // namespace tw::updater

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/time.h"
#include "platform/path.h"
#include "platform/process_table.h"
#include "updater/install_outcome.h"

/// Windows replaces no program that is running, so an update is installed in three steps: `prepare_install` saves the
/// package while Tidewell runs; `hand_over`, at Tidewell's very end, starts a copy of Tidewell outside the
/// installation folder as the install step; and that step, `run_install_step`, waits until Tidewell and all that it
/// started have ended, runs msiexec, records the outcome for the next start to show, and starts Tidewell again when it
/// was asked to. On Linux, where the system's package manager installs packages, the first step is an error.
namespace tw::updater {

/// The argument that makes Tidewell the install step: `Tidewell.exe --install-update <folder>`.
inline constexpr std::string_view kInstallStepFlag = "--install-update";

/// A verified MSI package waiting, in a fresh folder that only the user may open, for Tidewell to end.
struct PendingInstall {
    Path folder;
    std::string version;
};

/// Saves a verified package of `version`. Any other kind of file than an MSI package is refused before it is saved.
Result<PendingInstall> prepare_install(std::string_view package, std::string_view version);

/// What happens once this process has ended.
struct HandOver {
    Path outcome_file;  ///< Where the step records how the installation went.
    /// Started once the installation has ended, whatever its outcome; absent when Tidewell is not to start again.
    std::optional<Path> restart_program;
    std::vector<std::string> restart_args;
};

/// Puts the install step beside the package: a copy of this program, and what it is to do. Returns the copy.
Result<Path> prepare_step(const PendingInstall& pending, const HandOver& after);

/// Prepares and starts the install step, which outlives this process and leaves its job where Windows allows that. Call
/// it at the very end, once everything that this process started has been told to end. Returns the step's process.
Result<platform::ProcessStart> hand_over(const PendingInstall& pending, const HandOver& after);

struct StepLimits {
    /// For Tidewell and its descendants to end; msiexec runs after it in any case, and tells what it could not replace.
    Duration wait_for_exit = std::chrono::minutes(2);
    Duration poll = std::chrono::milliseconds(50);
};

/// Waits until each of `processes` has ended, or the limit has passed: false then.
bool wait_for_end(const std::vector<platform::ProcessStart>& processes, const StepLimits& limits);

/// The install step in the folder that `hand_over` prepared. Returns the exit code of the step.
int run_install_step(const Path& folder, const StepLimits& limits = {});

}  // namespace tw::updater

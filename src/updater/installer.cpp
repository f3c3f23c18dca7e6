#include "updater/installer.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "base/record.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/process_table.h"
#include "platform/system.h"
#include "updater/prepared_update.h"

namespace tw::updater {
namespace {

using platform::Stdio;

/// The start of every compound file, which an MSI package is. Only packages are built and tested as updates.
constexpr std::string_view kMsiMark = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

constexpr std::string_view kPlan = "plan.json";

/// What the step is to do, written beside the package where only the user can change it.
struct Plan {
    std::string version;
    std::vector<platform::ProcessStart> waits_for;  ///< Tidewell and its descendants, as they were when it handed over.
    std::string outcome_file;
    std::optional<std::string> restart_program;
    std::vector<std::string> restart_args;

    static constexpr auto kJson = json::record("Plan",
                                               json::field("version", &Plan::version),
                                               json::field("waitsFor", &Plan::waits_for),
                                               json::field("outcomeFile", &Plan::outcome_file),
                                               json::field("restartProgram", &Plan::restart_program),
                                               json::field("restartArgs", &Plan::restart_args));
};

/// msiexec in passive mode shows its progress and asks nothing; the step has no window to show the outcome in.
InstallOutcome install(const Path& folder, std::string_view version) {
    const auto log = folder / to_path(kLogFile);
    auto msiexec = context(platform::system_program("msiexec"), "cannot find the installer");
    if (!msiexec) return unstarted_installation(version, msiexec.error());
    const auto ran = context(
        platform::run(
            {.program = std::move(*msiexec),
             .args = {"/i", to_text(folder / to_path(kPackageFile)), "/passive", "/norestart", "/l*v", to_text(log)},
             .output = Stdio::Null,
             .errors = Stdio::Null}),
        "cannot start the installer");
    if (!ran) return unstarted_installation(version, ran.error());
    const auto log_text = platform::read_file(log).value_or("");
    auto outcome = judge_installation(version, ran->exit_code, log_text, log);
    // Once installed, the package is of no further use; its log only explains a restart or a failure.
    if (outcome.log.empty()) {
        std::ignore = platform::remove_file(folder / to_path(kPackageFile));
        std::ignore = platform::remove_file(log);
    }
    return outcome;
}

Result<void> restart(const Plan& plan) {
    if (!plan.restart_program) return {};
    return platform::start_detached({.program = to_path(*plan.restart_program),
                                     .args = plan.restart_args,
                                     .output = Stdio::Null,
                                     .errors = Stdio::Null})
        .map([](platform::ProcessId) {});
}

}  // namespace

bool wait_for_end(const std::vector<platform::ProcessStart>& processes, const StepLimits& limits) {
    const auto deadline = std::chrono::steady_clock::now() + limits.wait_for_exit;
    for (const auto& process : processes) {
        while (platform::is_running(process)) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(limits.poll);
        }
    }
    return true;
}

Result<PendingInstall> prepare_install(std::string_view package, std::string_view version) {
    if (platform::kSystem != platform::System::Windows) {
        return fail("Installing updates is not available on Linux. Get the new package from the Velmora web site.");
    }
    // The signed bytes say what kind of file they are; their address, which is not signed, has no say.
    if (!package.starts_with(kMsiMark)) return fail("the update is not a Windows Installer package");
    constexpr auto kCannotSave = "cannot save the installer";
    // Owner-only, so that nobody else can change the package between its check and its installation.
    TW_TRY(auto folder, context(platform::TemporaryFolder::create(kFolderPrefix), kCannotSave));
    TW_CHECK(context(platform::replace_file(folder.path() / to_path(kPackageFile), package), kCannotSave));
    return PendingInstall{folder.release(), std::string(version)};
}

Result<Path> prepare_step(const PendingInstall& pending, const HandOver& after) {
    constexpr auto kCannotHandOver = "cannot hand the installation over";
    // Run from the installation folder, the step would hold a file that the package replaces.
    auto step = pending.folder / to_path(kStepProgram);
    TW_TRY(const auto self, context(platform::current_executable(), kCannotHandOver));
    TW_CHECK(context(platform::copy_new_file(self, step), kCannotHandOver));

    // Listed now, while this process lives: once it has ended, its children no longer name it as their parent.
    TW_TRY(const auto tree, context(platform::own_process_tree(), kCannotHandOver));
    Plan plan{.version = pending.version,
              .waits_for = tree,
              .outcome_file = to_text(after.outcome_file),
              .restart_args = after.restart_args};
    if (after.restart_program) plan.restart_program = to_text(*after.restart_program);
    TW_CHECK(context(platform::replace_file(pending.folder / to_path(kPlan), json::pretty(plan)), kCannotHandOver));
    return step;
}

Result<platform::ProcessStart> hand_over(const PendingInstall& pending, const HandOver& after) {
    constexpr auto kCannotHandOver = "cannot hand the installation over";
    TW_TRY(const auto step, prepare_step(pending, after));
    const auto started = platform::start_detached({.program = step,
                                                   .args = {std::string(kInstallStepFlag), to_text(pending.folder)},
                                                   .output = Stdio::Null,
                                                   .errors = Stdio::Null});
    // The step waits for this process, so it is still there to be told from a later one of the same id.
    return context(started, kCannotHandOver).map([](platform::ProcessId id) {
        return platform::ProcessStart{id, platform::process_start_time(id).value_or(0)};
    });
}

int run_install_step(const Path& folder, const StepLimits& limits) {
    auto plan = platform::read_file(folder / to_path(kPlan)).and_then(json::parse<Plan>);
    // Without its plan the step knows neither what to wait for nor where to tell of it.
    if (!plan) return EXIT_FAILURE;
    // After the limit msiexec runs anyway, and says what it could not replace.
    std::ignore = wait_for_end(plan->waits_for, limits);
    auto outcome = install(folder, plan->version);
    outcome.folder = to_text(folder);
    const auto recorded = platform::replace_file(to_path(plan->outcome_file), json::pretty(outcome));
    const auto restarted = restart(*plan);
    return recorded && restarted ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace tw::updater

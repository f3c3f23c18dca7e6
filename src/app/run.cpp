#include "app/run.h"

#include <algorithm>
#include <cstdlib>

#include "app/commands/commands.h"
#include "app/dispatcher.h"
#include "app/exit.h"
#include "app/panic.h"
#include "app/profile_owner.h"
#include "app/startup.h"
#include "base/product.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/system.h"

namespace tw::app {
namespace {

/// Long enough for a call that saves a file, too short to keep the user waiting for a stalled cloud.
constexpr Duration kGraceForCalls = std::chrono::milliseconds(400);

/// Whether the application started, and then whether its window ended as asked.
struct Served {
    Result<void> started;
    Result<void> window;
};

Served serve(AppState& state, const WindowRequest& window) {
    auto started = setup_app(state, window);
    if (!started) state.window.quit();
    auto served = state.window.run();
    return {std::move(started), std::move(served)};
}

/// Where there is no terminal, the dialog is all that the user sees.
void tell_failed_start(const Error& error, const Desktop& desktop) {
    platform::print_error("[tidewell] Tidewell could not start: {}", error);
    desktop.show_error("Tidewell could not start", error.text);
}

void report_failed_start(const Error& error, const Desktop& desktop) {
    log_panic_line(fmt::format("error while building the application: {}", error), std::source_location::current());
    tell_failed_start(error, desktop);
}

void bring_forward(MainWindow& window) {
    platform::print_error("[tidewell] another start handed over: the window comes forward");
    window.present_once_open();
}

/// A window that ended by itself, as when its browser died, is no clean exit. Where there is no terminal, the dialog
/// is all that the user sees.
void report_window_end(const Error& error, const Desktop& desktop) {
    const auto text = fmt::format("the window has ended unexpectedly: {}", error);
    platform::print_error("[tidewell] {}", text);
    platform::log_line("{}", text);
    desktop.show_error(product::kName, text);
}

void start_again(const Result<Path>& program, const std::vector<std::string>& args) {
    const auto started = program.and_then([&](const Path& path) {
        return platform::start_detached(
            {.program = path, .args = args, .output = platform::Stdio::Inherit, .errors = platform::Stdio::Inherit});
    });
    if (!started) platform::print_error("[tidewell] could not restart: {}", started.error());
}

/// An update that waits for this exit is installed by a step of its own, which starts Tidewell again when asked to.
void install_or_start_again(AppState& state, const Result<Path>& program, const std::vector<std::string>& args) {
    const bool restarts = state.restart_requested && program;
    const auto handed = state.updater.install_at_exit(restarts ? std::optional(*program) : std::nullopt, args);
    if (!handed) platform::print_error("[tidewell] the update cannot be installed: {}", handed.error());
    // Without the program's path the step cannot start it either, and `start_again` says why.
    if (state.restart_requested && (!handed.value_or(false) || !program)) start_again(program, args);
}

/// Before anything of this run has started. The step starts Tidewell again once it has installed the update.
bool hand_over_now(AppState& state, const Result<Path>& program, const std::vector<std::string>& args) {
    // Without it, the update waits for this run's exit rather than leave the user with no Tidewell.
    if (!program) return false;
    const auto handed = state.updater.install_at_exit(*program, args);
    if (handed) return *handed;
    // This start goes on, and tells the user why.
    platform::print_error("[tidewell] the update cannot be installed: {}", handed.error());
    return false;
}

}  // namespace

int run(const std::vector<std::string>& args, const Desktop& desktop) {
    // Asked now, because an update may replace the file before the restart.
    const auto program = platform::current_executable();
    AppState state({platform::resolve_resources_dir(), platform::system_credential_store()});
    // Before anything touches a file or a process: a start on a profile that another process owns only hands over.
    auto owner = ProfileOwner::claim([&state] { bring_forward(state.window); });
    if (owner && !owner->owns()) {
        if (!owner->unanswered()) return EXIT_SUCCESS;
        // Not logged: the log is the owner's file.
        tell_failed_start(*owner->unanswered(), desktop);
        return EXIT_FAILURE;
    }
    // An update that a run prepared and never handed over, as when it was killed, is installed as at an exit.
    if (owner && state.updater.take_up_prepared() && hand_over_now(state, program, args)) {
        owner->release();
        return EXIT_SUCCESS;
    }
    Dispatcher dispatcher(all_commands(state));
    const auto watch = platform::TerminationWatch::start([&] {
        state.exiting.request_stop();
        state.window.quit();
    });

    const WindowRequest window{
        .open = desktop.open_window,
        .on_call = [&](shell::PageCall call) { dispatcher.invoke_handler(std::move(call)); },
        .automation = std::ranges::find(args, "--automation") != args.end(),
    };
    std::optional<Error> window_ended;
    const auto served = owner.and_then([&](const ProfileOwner&) -> Result<void> {
        auto outcome = serve(state, window);
        if (outcome.started && !outcome.window) window_ended = std::move(outcome.window).error();
        return std::move(outcome.started);
    });
    if (!served || window_ended) state.exit_code = EXIT_FAILURE;

    // Twice: the first pass releases the calls that are waiting, the second stops whatever they started meanwhile.
    run_exit_steps(state);
    const bool is_idle = dispatcher.wait_until_idle(kGraceForCalls);
    run_exit_steps(state);
    if (!served) report_failed_start(served.error(), desktop);
    if (window_ended) report_window_end(*window_ended, desktop);

    if (owner) owner->release();
    install_or_start_again(state, program, args);
    // A call that is still running uses `state`, which therefore cannot be destroyed. State files survive this: they
    // are replaced in one step.
    if (!is_idle) platform::exit_now(state.exit_code);
    return state.exit_code;
}

}  // namespace tw::app

#include "terminal_ui/program.h"

#include "platform/log.h"
#include "platform/signals.h"
#include "terminal_ui/command_line.h"
#include "terminal_ui/main_loop.h"

namespace tw::terminal_ui {
namespace {

constexpr int kLoopFailed = 1;
constexpr int kCannotStart = 2;

int run_app(const TuiSession& session) {
    // Watching from before the terminal is taken until after it is given back, so that no signal leaves it raw.
    std::stop_source quit;
    const auto watch = platform::TerminationWatch::start([&quit] { quit.request_stop(); });
    auto terminal = watch.and_then([](const auto& /*started*/) { return Terminal::enter(); });
    if (!terminal) {
        platform::print_error("could not init terminal: {}", terminal.error());
        return kCannotStart;
    }

    const auto outcome = run_main_loop(**terminal, session, quit);
    terminal->reset();  // An error printed on the alternate screen would vanish with it.
    if (outcome) return 0;
    platform::print_error("TUI loop error: {}", outcome.error());
    return kLoopFailed;
}

}  // namespace

int run_program(const std::vector<std::string>& arguments) {
    const auto options = parse_arguments(arguments);
    if (!options) {
        platform::print_error("error: {}\n(run with --help for usage)", options.error());
        return kCannotStart;
    }
    if (options->help || options->version) {
        platform::write_stdout(options->help ? help_text() : version_line());
        return 0;
    }

    auto session = read_session(options->session_file.value_or(default_session_path()));
    if (!session) {
        platform::print_error("error: {}\nhint: log in to the Tidewell desktop app first, or set --session-file",
                              session.error());
        return kCannotStart;
    }
    if (options->nimbra_base) {
        session->nimbra_base = *options->nimbra_base;
    } else {
        platform::write_stdout(welcome_banner());
    }
    return run_app(*session);
}

}  // namespace tw::terminal_ui

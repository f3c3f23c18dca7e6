#include "tools/command_tool.h"

#include <algorithm>

#include "base/utf8.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/orphans.h"
#include "platform/signals.h"
#include "tools/command_line.h"
#include "tools/escape.h"
#include "tools/path_guard.h"

namespace tw::tools {
namespace {

constexpr std::uint64_t kDefaultLimitMs = 30'000;
constexpr std::uint64_t kLargestLimitMs = 60'000;
constexpr std::size_t kOutputCap = 5 * 1024 * 1024;

struct RunOutcome {
    int exit_code = 0;
    std::optional<Duration> timed_out_after;
    std::string output;  ///< Both streams, as the reply shows them.
};

Result<void> check_path_token(std::string_view token) {
    std::string text(token);
    if (token.starts_with("~/")) {
        const auto home = platform::home_dir();
        if (!home) return {};
        text.replace(0, 1, to_text(*home));
    }
    const auto path = normalize_user_path(text, Quoting::Escaped);
    if (!path) return {};
    return context(assert_path_allowed(*path, Quoting::Escaped),
                   fmt::format("bash_run: command contains path {} which is outside allowed paths. Hint: use "
                               "Documents, Desktop, Downloads, or the TW workspace dir. Original error",
                               escaped_path(*path)));
}

std::string output_text(platform::Captured output, const platform::Captured& errors) {
    auto& text = output.bytes;
    if (output.cut) text += fmt::format("\n\n[output truncated at {} bytes; command produced more]", kOutputCap);
    if (!errors.bytes.empty()) text.append("\n--- stderr ---\n").append(errors.bytes);
    if (errors.cut) text += fmt::format("\n\n[stderr truncated at {} bytes]", kOutputCap);
    return utf8::is_valid(text) ? std::move(text) : utf8::lossy(text);
}

Result<RunOutcome> run_with_timeout(platform::Command command, Duration limit) {
    command.input = platform::Stdio::Inherit;
    // A command that outlived this program would have no time limit any more. Its whole tree ends with a kill, and
    // with this program's end however that comes, also what leaves its process group or session; a command that
    // ended in time may leave jobs running on purpose.
    command.kill_descendants = true;
    command.contain_descendants = platform::kSystem == platform::System::Linux;
    command.leave_jobs = true;

    std::stop_source ending;
    TW_TRY(const auto watch, platform::TerminationWatch::start([&] { ending.request_stop(); }));
    // What the keeper leaves when the command ends by itself comes here, still within reach when this program is asked
    // to end at that moment.
    if (const auto adopted = platform::adopt_orphans(); !adopted) {
        platform::print_error("[tidewell-tools] bash_run: cannot adopt orphans: {}", adopted.error());
    }

    const platform::RunOptions options{
        .time_limit = limit, .output_cap = kOutputCap, .errors_cap = kOutputCap, .stop = ending.get_token()};
    const auto start = std::chrono::steady_clock::now();
    TW_TRY(auto ran, context(platform::run(std::move(command), options), "failed to spawn command"));
    if (ran.timed_out || ending.stop_requested()) platform::end_descendants();
    const auto elapsed = std::chrono::floor<Duration>(std::chrono::steady_clock::now() - start);
    return RunOutcome{ran.exit_code,
                      ran.timed_out ? std::optional(elapsed) : std::nullopt,
                      output_text(std::move(ran.output), ran.errors)};
}

std::string failure_heading(const RunOutcome& outcome, Launch::Route route, Duration limit) {
    const bool is_python = route == Launch::Route::Python;
    if (!outcome.timed_out_after) {
        return fmt::format("bash_run: {}command exited with code {}\n", is_python ? "python " : "", outcome.exit_code);
    }
    const auto advice = fmt::format(
        "The process tree was killed. If this command legitimately needs more time, retry with a larger timeout_ms "
        "(max {}).\n",
        kLargestLimitMs);
    return fmt::format(
        "bash_run: command exceeded its {}ms timeout and was terminated (ran {}ms).\n{}"
        "Output captured before termination:\n",
        limit.count(),
        outcome.timed_out_after->count(),
        is_python ? "" : advice);
}

}  // namespace

Reply bash_run(const Params& params) {
    TW_TRY(const auto text, params.required_text("command"));
    const Duration limit(std::min(params.number_or("timeout_ms", kDefaultLimitMs), kLargestLimitMs));

    auto [route, command] = plan_launch(text, platform::kSystem);
    if (const auto cwd = params.text("cwd")) {
        TW_TRY(command.working_dir, allowed_path(*cwd, Quoting::Escaped));
    }
    for (const auto token : path_tokens(text)) {
        TW_CHECK(check_path_token(token));
    }

    const auto* not_started =
        route == Launch::Route::Python ? "bash_run: failed to spawn python" : "bash_run: failed to spawn shell";
    TW_TRY(auto outcome, context(run_with_timeout(std::move(command), limit), not_started));
    if (outcome.exit_code == 0 && !outcome.timed_out_after) return std::move(outcome.output);
    outcome.output.insert(0, failure_heading(outcome, route, limit));
    return fail(std::move(outcome.output));
}

}  // namespace tw::tools

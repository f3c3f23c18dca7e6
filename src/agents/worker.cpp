#include "agents/worker.h"

#include "agents/programs.h"
#include "agents/report.h"
#include "agents/twcli.h"
#include "platform/log.h"
#include "platform/system.h"

namespace tw::agents {
namespace {

void say(std::string_view message) {
    platform::print_error("tw-agent-worker: {}", message);
}

Result<RunDirectory> find_run_directory(const std::vector<std::string>& args) {
    constexpr std::string_view kJoined = "--run-dir=";
    for (auto arg = args.begin(); arg != args.end(); ++arg) {
        if (arg->starts_with(kJoined)) return RunDirectory{to_path(arg->substr(kJoined.size()))};
        if (*arg != "--run-dir") continue;
        if (++arg == args.end()) return fail("--run-dir requires a path");
        return RunDirectory{to_path(*arg)};
    }
    return fail("missing --run-dir argument");
}

Result<RunResult> ask(const RunRequest& request, const RunDirectory& directory) {
    TW_TRY(const auto twcli, find_twcli_program());
    say(fmt::format("run {} -> {}", request.run_id, to_text(twcli)));
    TW_CHECK(directory.create_logs());
    return ask_twcli(twcli, request, directory);
}

/// From here on, whatever goes wrong, the cloud has to learn that the run is over.
RunResult carry_out(const RunRequest& request, const RunDirectory& directory) {
    auto result = ask(request, directory);
    if (result) return std::move(*result);
    say(result.error().text);
    return {.error = result.error().text, .duration_ms = 0};
}

Result<RunStatus> work(const std::vector<std::string>& args) {
    TW_TRY(const auto directory, find_run_directory(args));
    TW_TRY(const auto request, directory.read_request());
    // Recorded here too, since the program that started this one may end before it can: a later tick then still finds
    // who carries the run out.
    TW_CHECK(directory.record_worker(platform::process_id()));
    const auto result = carry_out(request, directory);

    const auto recorded = directory.write_run_result(result);
    if (recorded) {
        say(fmt::format("run {} finished status={} exit={}",
                        request.run_id,
                        json::name_of(status_of(result)),
                        result.exit_code ? fmt::format("Some({})", *result.exit_code) : "None"));
    }
    // Recorded so that the next ticks try again while the cloud takes the run for running.
    const auto reported = report_finished_run(request, result);
    if (!reported) say(fmt::format("could not report run {} to NIMBRA: {}", request.run_id, reported.error()));
    if (const auto noted = record_report(directory, request, reported); !noted && reported) say(noted.error().text);
    TW_CHECK(recorded);
    return status_of(result);
}

}  // namespace

int worker_main(const std::vector<std::string>& args) {
    const auto status = work(args);
    if (!status) say(status.error().text);
    return status == RunStatus::Succeeded ? 0 : 1;
}

}  // namespace tw::agents

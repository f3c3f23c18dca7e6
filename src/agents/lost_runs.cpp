#include "agents/lost_runs.h"

#include "agents/report.h"
#include "platform/files.h"

namespace tw::agents {
namespace {

/// The result is written first, so that the run is reported once even when the cloud cannot be reached.
Result<void> close_lost_run(const AgentClient& client, const RunDirectory& directory) {
    TW_TRY(const auto request, directory.read_request());
    const RunResult result{.error = std::string(kLostWorkerError)};
    TW_CHECK(directory.write_run_result(result));
    return context(report_finished_run(client, request, result),
                   fmt::format("could not report run {}", request.run_id));
}

}  // namespace

std::vector<std::string> close_lost_runs(const AgentClient& client, const Path& tasks_folder) {
    std::vector<std::string> errors;
    const auto runs = platform::list_folder(tasks_folder / "runs");
    for (const auto& folder : runs.value_or(std::vector<Path>())) {
        const RunDirectory directory{folder};
        if (!directory.has_lost_its_worker()) continue;
        if (const auto closed = close_lost_run(client, directory); !closed) {
            errors.push_back(fmt::format("closing the run in {}: {}", to_text(folder), closed.error()));
        }
    }
    return errors;
}

}  // namespace tw::agents

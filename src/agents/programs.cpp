#include "agents/programs.h"

#include <algorithm>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/process_table.h"

namespace tw::agents {
namespace {

constexpr auto kWorker = "tw-agent-worker";
constexpr auto kRunner = "tw-agent-runner";
constexpr auto kTwcli = "twcli";

std::optional<Path> first_file(const std::vector<Path>& candidates) {
    const auto found = std::ranges::find_if(candidates, platform::is_file);
    if (found == candidates.end()) return std::nullopt;
    return platform::absolute_path(*found);
}

Path beside_this_program(std::string_view name) {
    return platform::sibling_program(name).value_or(Path());
}

Path in_resources(std::string_view name) {
    return platform::resolve_resources_dir() / to_path(platform::program_file_name(name));
}

std::vector<Path> twcli_candidates() {
    const auto file = to_path(platform::program_file_name(kTwcli));
    std::vector<Path> candidates;
    if (const auto resources = platform::get_env(platform::kResourcesVariable)) {
        candidates = {to_path(*resources) / file, to_path(*resources) / "bin" / file};
    }
    const auto self = platform::current_executable();
    if (!self) return candidates;

    auto folder = self->parent_path();
    candidates.insert(candidates.end(), {folder / file, folder / "bin" / file, folder / "resources" / file});
    while (folder.has_relative_path()) {
        folder = folder.parent_path();
        if (platform::is_file(folder / "resources" / file)) candidates.push_back(folder / "resources" / file);
    }
    return candidates;
}

std::optional<platform::ProcessId> find_process(std::string_view name) {
    for (const auto& program : platform::running_programs().value_or(std::vector<platform::RunningProgram>())) {
        if (equals_ignoring_case(program.file_name, platform::program_file_name(name))) return program.id;
    }
    return std::nullopt;
}

}  // namespace

Result<Path> find_worker_program() {
    if (const auto chosen = platform::non_blank_env("TW_AGENT_WORKER")) return to_path(*chosen);
    if (auto shipped = first_file({beside_this_program(kWorker), in_resources(kWorker)})) return *shipped;
    if (auto on_path = platform::find_on_path(kWorker)) return *on_path;
    return fail("could not find the {} binary", platform::program_file_name(kWorker));
}

Result<Path> find_twcli_program() {
    const auto candidates = twcli_candidates();
    if (auto shipped = first_file(candidates)) return *shipped;
    if (auto on_path = platform::find_on_path(kTwcli)) return *on_path;

    std::vector<std::string> places(candidates.size());
    std::ranges::transform(candidates, places.begin(), to_text);
    return fail("could not find the {} binary. Looked in: {}", platform::program_file_name(kTwcli), join(places, ", "));
}

RunnerStatus background_runner_status() {
    const auto path = first_file({in_resources(kRunner), beside_this_program(kRunner)});
    const auto pid = find_process(kRunner);
    return {.installed = path.has_value(),
            .path = path ? std::optional(to_text(*path)) : std::nullopt,
            .running = pid.has_value(),
            .pid = pid,
            .hint =
                "The background runner ships with Tidewell. If it is missing, reinstall the app or run the agent "
                "runner from your install folder."};
}

}  // namespace tw::agents

#include "workflows/workflow_file.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "platform/system.h"
#include "platform/windows_syntax.h"

namespace tw::workflows {
namespace {

constexpr std::string_view kModelKey = "model:";
constexpr std::string_view kGoalKey = "input goal:";

constexpr std::array kLibraryFolders{"prose-library", "dist/extensions/workflow-ext/skills/prose/examples"};

/// Every other name, such as those of other vendors' models, stands for the first.
constexpr std::array<std::string_view, 7> kOwnModels{
    "velmora-main",
    "velmora-main-code",
    "velmora-relay-amber",
    "velmora-relay-birch",
    "velmora-relay-cedar",
    "velmora-relay-fern",
    "velmora-relay-elm",
};

std::string_view model_for(std::string_view name) {
    return std::ranges::find(kOwnModels, name) != kOwnModels.end() ? name : kOwnModels.front();
}

bool is_goal_line(std::string_view line) {
    return trim_start(line).starts_with(kGoalKey);
}

bool is_header_line(std::string_view line) {
    return is_blank(line) || trim_start(line).starts_with('#');
}

Result<PreparedWorkflow> write_temp_workflow(const Path& workflow, std::string_view text) {
    TW_TRY(auto folder, platform::TemporaryFolder::create("tidewell-workflow-"));
    auto file = folder.path() / to_path("tw-prose-" + to_text(workflow.filename()));
    TW_CHECK(platform::replace_file(file, text, platform::Access::OwnerOnly));
    return PreparedWorkflow{std::move(folder), std::move(file)};
}

}  // namespace

Result<Path> resolve_workflow(std::string_view file_or_slug, const Path& resources) {
    auto given = to_path(file_or_slug);
    const bool windows = platform::kSystem == platform::System::Windows;
    if (windows ? platform::is_windows_absolute(file_or_slug) : given.is_absolute()) {
        if (!platform::path_exists(given)) return fail("Couldn't find that file: {}", file_or_slug);
        return given;
    }
    for (const auto* folder : kLibraryFolders) {
        auto file = resources / to_path(folder).make_preferred() / given;
        if (platform::path_exists(file)) return file;
    }
    return fail("Couldn't find that workflow. Try one of the built-in options.");
}

std::string rewrite_workflow_models(std::string_view text) {
    std::string rewritten;
    for (const auto line : split_lines(text)) {
        const auto rest = trim_start(line);
        if (rest.starts_with(kModelKey)) {
            const auto indent = line.substr(0, line.size() - rest.size());
            rewritten += fmt::format("{}{} {}\n", indent, kModelKey, model_for(trim(rest.substr(kModelKey.size()))));
        } else {
            rewritten.append(line).push_back('\n');
        }
    }
    return rewritten;
}

std::string with_goal(std::string_view text, std::string_view goal) {
    const auto escaped = replace_all(replace_all(trim(goal), "\\", "\\\\"), "\"", "\\\"");
    const auto goal_line = fmt::format("{} \"{}\"", kGoalKey, escaped);

    auto lines = split_lines(text);
    if (const auto own = std::ranges::find_if(lines, is_goal_line); own != lines.end()) lines.erase(own);
    lines.insert(std::ranges::find_if_not(lines, is_header_line), goal_line);
    return join(lines, "\n") + '\n';
}

Result<PreparedWorkflow> prepare_workflow_file(const Path& workflow, const std::optional<std::string>& goal) {
    TW_TRY(const auto source,
           context(platform::read_text_file(workflow),
                   fmt::format("Couldn't read the workflow file ({})", to_text(workflow))));
    auto text = rewrite_workflow_models(source);
    if (goal && !is_blank(*goal)) text = with_goal(text, *goal);
    return context(write_temp_workflow(workflow, text), "Couldn't write the temp workflow file");
}

}  // namespace tw::workflows

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/files.h"

/// Finding a workflow's file, and making the copy of it that a run uses.
namespace tw::workflows {

/// An absolute path that exists, or a slug in the shipped library. Nothing is relative to the working directory.
Result<Path> resolve_workflow(std::string_view file_or_slug, const Path& resources);

/// Points every "model:" line at one of the service's own models. All lines of the result end in a line feed.
std::string rewrite_workflow_models(std::string_view text);

/// Puts `goal` after the leading comments, in place of the workflow's own.
std::string with_goal(std::string_view text, std::string_view goal);

/// Alone in an owner-only folder, so that no other user can read the goal or swap the file. Removed with this object.
struct PreparedWorkflow {
    platform::TemporaryFolder folder;
    Path file;
};

Result<PreparedWorkflow> prepare_workflow_file(const Path& workflow, const std::optional<std::string>& goal);

}  // namespace tw::workflows

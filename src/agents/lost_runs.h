#pragma once

#include <string>
#include <vector>

#include "agents/client.h"
#include "platform/path.h"

/// Runs whose worker ended without a result, because it was killed or crashed. The cloud would list them as running for
/// ever.
namespace tw::agents {

inline constexpr std::string_view kLostWorkerError = "the worker ended without a result: it was killed or it crashed";

/// Closes each such run as failed, here and, once, in the cloud. One error for each run that could not be closed or
/// reported.
std::vector<std::string> close_lost_runs(const AgentClient& client, const Path& tasks_folder);

}  // namespace tw::agents

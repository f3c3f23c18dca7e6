#pragma once

#include <string>
#include <vector>

#include "agents/client.h"
#include "platform/path.h"

/// Runs that the cloud would list as running for ever: those whose worker ended without a result, because it was
/// killed or it crashed, those whose worker never started because the program that claimed them ended first, and those
/// whose report never arrived, because the cloud refused it or the worker ended before it could send it.
namespace tw::agents {

inline constexpr std::string_view kLostWorkerError = "the worker ended without a result: it was killed or it crashed";
inline constexpr std::string_view kLostLaunchError =
    "the run was claimed but its worker never started: the launching program ended first";

/// Closes each run whose worker was lost or never started as failed, here and in the cloud, unless the cloud already
/// has its outcome; reports a finished run again while the cloud takes it for running, up to `kReportAttempts` in all.
/// Nothing is sent about a run whose state in the cloud cannot be learnt. One error for each run that could not be
/// closed or reported.
std::vector<std::string> close_lost_runs(const AgentClient& client, const Path& tasks_folder);

}  // namespace tw::agents

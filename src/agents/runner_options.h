#pragma once

#include <string>
#include <vector>

#include "agents/tick.h"

/// The command line of `tw-agent-runner`.
namespace tw::agents {

struct RunnerOptions {
    bool help = false;
    bool once = false;
    bool verbose = false;
    std::uint64_t tick_seconds = kUsualTickSeconds;
    TickWindow window;
};

/// From left to right; what follows "--help" is not looked at.
Result<RunnerOptions> parse_runner_options(const std::vector<std::string>& args);

std::string runner_help();

}  // namespace tw::agents

#pragma once

#include <stop_token>

#include "agents/runner_options.h"
#include "platform/credentials.h"

/// The program `tw-agent-runner`, which launches due runs while the application is closed.
namespace tw::agents {

/// The user's token: from `TW_AGENT_RUNNER_JWT` or `NIMBRA_JWT`, else the one that `twcli` keeps in `store`.
std::optional<std::string> runner_jwt(platform::CredentialStore& store);

/// Ticks after each `period`, with the token looked up afresh.
void runner_loop(RunnerOptions options, Duration period, platform::CredentialStore& store, const std::stop_token& stop);

/// Returns only for "--once", the help or an error: 0, 1 for a tick that failed, 2 without a token, 64 for bad usage.
int runner_main(const std::vector<std::string>& args, platform::CredentialStore& store);

}  // namespace tw::agents

#pragma once

#include <string_view>

#include "agents/run_directory.h"

/// Putting a run's prompt to the maker's command-line client.
namespace tw::agents {

struct CliAnswer {
    std::optional<std::string> content;
    std::optional<std::string> error;
    std::optional<json::Value> usage;
    std::optional<std::uint64_t> duration_ms;
};

/// The members of a JSON object that have the right kind. Output that is not JSON is itself the content.
CliAnswer parse_cli_output(std::string_view output);

/// For a failure, the end of what the client wrote to standard error, or else its exit code.
std::optional<std::string> cli_exit_error(int exit_code, std::string_view errors);

/// Runs the client for as long as it takes, adding its output to the directory's logs as it comes.
RunResult ask_twcli(const Path& program, const RunRequest& request, const RunDirectory& directory);

}  // namespace tw::agents

#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "cloud/client.h"
#include "terminal_ui/records.h"
#include "terminal_ui/session.h"

/// The two requests of the terminal UI. Both block; their errors are ready to be shown.
namespace tw::terminal_ui {

struct ToolRunRequest {
    std::string module_id;
    std::string tool;
    json::Value inputs;
};

/// The service at the address of `session` exactly as written there or on the command line, with its token even when
/// that is empty.
cloud::Client service_of(const TuiSession& session);

Result<std::vector<InstalledModule>> fetch_installed_modules(const cloud::Client& client, std::stop_token stop = {});

Result<RunResponse> run_tool(const cloud::Client& client, const ToolRunRequest& run, std::stop_token stop = {});

}  // namespace tw::terminal_ui

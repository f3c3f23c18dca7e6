#pragma once

#include <string>
#include <vector>

#include "base/json.h"

// The local tools that the agent may call, as the model and the web UI get to know them.
namespace tw::gateway {

/// "ReadFile" to "TwWebFetch": the answer of `tw_list_tools`.
std::vector<std::string> agent_tool_names();

/// The function-calling form of every tool. A change of it needs a new tool stamp (see `provider.cpp`).
json::Value tool_schema_list();

}  // namespace tw::gateway

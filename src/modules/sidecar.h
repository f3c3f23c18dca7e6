#pragma once

#include <stop_token>
#include <string_view>

#include "base/json.h"
#include "modules/registry.h"

namespace tw::modules {

/// Runs the program of the module that declares `command`, once, and returns its result. There is no time limit;
/// `stop` kills the program.
Result<json::Value> call_module_sidecar(const ModuleRegistry& registry,
                                        std::string_view command,
                                        const json::Value& params,
                                        const std::stop_token& stop = {});

}  // namespace tw::modules

#pragma once

#include <string>
#include <vector>

#include "platform/process.h"

namespace tw::workspace {

/// The gateway's script and the Node.js that ships with it. Neither need exist.
struct GatewayRuntime {
    explicit GatewayRuntime(const Path& resources);

    /// Runs the script with `args`.
    [[nodiscard]] platform::Command command(std::vector<std::string> args) const;

    /// The same, pointed at Tidewell's own gateway configuration and state.
    [[nodiscard]] platform::Command configured_command(std::vector<std::string> args) const;

    Path node;
    Path script;
};

}  // namespace tw::workspace

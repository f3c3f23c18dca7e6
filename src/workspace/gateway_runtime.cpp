#include "workspace/gateway_runtime.h"

#include "platform/folders.h"

namespace tw::workspace {

GatewayRuntime::GatewayRuntime(const Path& resources)
    : node(resources / to_path(platform::program_file_name("node"))),
      script(resources / to_path(platform::kGatewayScript)) {}

platform::Command GatewayRuntime::command(std::vector<std::string> args) const {
    args.insert(args.begin(), to_text(script));
    return {.program = node, .args = std::move(args)};
}

platform::Command GatewayRuntime::configured_command(std::vector<std::string> args) const {
    auto configured = command(std::move(args));
    configured.env["VAVORODO_CONFIG_PATH"] = to_text(platform::chat_json_path());
    configured.env["VAVORODO_STATE_DIR"] = to_text(platform::gateway_state_dir());
    return configured;
}

}  // namespace tw::workspace

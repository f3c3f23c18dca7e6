#include "gateway/launcher.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <thread>

#include "base/build_info.h"
#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/log.h"

namespace tw::gateway {
namespace {

constexpr std::string_view kUsage = R"(tidewell-launcher — boots VavoRodo gateway from bundled resources.

Usage:
  tidewell-launcher --gateway-port <N> [--bind <mode>] [--auth <mode>] [--log-level <lvl>]

Flags:
  --gateway-port <N>          Port the gateway will listen on (1024-65535)
  --bind  loopback|lan|tailnet  default: loopback
  --auth  none|token|password   default: none
  --log-level silent|info|debug  default: info
  --until-input-ends          End, leaving the gateway running, when standard input closes

Exit codes:
  0  clean shutdown (gateway exited 0)
  1  launcher-side error (bad args, missing bundle)
  N  gateway exit code propagated

)";

constexpr std::uint16_t kLowestPort = 1024;

struct TextFlag {
    std::string_view name;
    std::string LaunchSettings::* setting;
};

constexpr std::array kTextFlags = {
    TextFlag{"--bind", &LaunchSettings::bind},
    TextFlag{"--auth", &LaunchSettings::auth},
    TextFlag{"--log-level", &LaunchSettings::log_level},
};

template <class... Args>
void say(fmt::format_string<Args...> format, Args&&... args) {
    platform::print_error("{}{}", kLauncherPrefix, fmt::format(format, std::forward<Args>(args)...));
}

auto port_required() {
    return fail("--gateway-port <N> is required");
}

auto missing_resource(std::string_view what) {
    return fail("bundle is missing required resource: {}", what);
}

Result<std::uint16_t> parse_port(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto port = parse_integer<std::uint16_t>(text);
    if (port && *port >= kLowestPort) return *port;
    return fail("--gateway-port value is not a valid integer in the range {}-65535", kLowestPort);
}

bool holds_script(const Path& folder) {
    return platform::is_file(folder / to_path(platform::kGatewayScript));
}

/// Ends the launcher as its parent would at an ordinary exit, where the gateway stays, once standard input closes.
void end_with_input() {
    std::thread([] {
        std::array<char, 256> ignored{};
        while (std::fread(ignored.data(), 1, ignored.size(), stdin) > 0) {
        }
        say("standard input has closed: ending, and leaving the gateway running");
        platform::exit_now(0);
    }).detach();
}

/// The gateway's exit code.
Result<int> run_gateway(const LaunchSettings& settings) {
    TW_TRY(const auto resources, find_launcher_resources(platform::current_executable().value_or("").parent_path()));
    TW_TRY(const auto command, gateway_command(resources, settings));
    say("booting gateway on port {} (bind={}, auth={})", settings.port, settings.bind, settings.auth);
    say("node={} resources={}", to_text(command.program), to_text(resources));

    const auto gateway = platform::Process::start(command);
    if (!gateway) {
        say("spawn failed: {}", gateway.error());
        return missing_resource("node vavorodo spawn");
    }
    say("node vavorodo pid={}", (*gateway)->id());
    return (*gateway)->wait();
}

}  // namespace

Result<LaunchSettings> parse_launcher_arguments(std::span<const std::string> arguments) {
    const LaunchSettings defaults;
    LaunchSettings settings;
    for (std::size_t i = 0; i < arguments.size();) {
        const std::string& flag = arguments[i];
        const std::string* value = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
        if (flag == "-h" || flag == "--help") return LaunchSettings{.help = true};
        if (flag == kUntilInputEnds) {
            settings.until_input_ends = true;
            ++i;
            continue;
        }

        i += 2;
        if (flag == "--gateway-port") {
            if (value == nullptr) return port_required();
            TW_TRY(settings.port, parse_port(*value));
        } else if (const auto* known = std::ranges::find(kTextFlags, flag, &TextFlag::name);
                   known != kTextFlags.end()) {
            settings.*known->setting = value != nullptr ? *value : defaults.*known->setting;
        } else {
            return fail("unknown arg: {}", flag);
        }
    }
    if (settings.port == 0) return port_required();
    return settings;
}

Result<Path> find_launcher_resources(const Path& program_folder) {
    if (const auto given = platform::get_env(platform::kResourcesVariable)) {
        // Absolute, because the gateway is started inside it.
        if (platform::is_folder(to_path(*given))) return platform::absolute_path(to_path(*given));
    }
    if (!program_folder.empty()) {
        for (const Path& folder : {program_folder, program_folder.parent_path() / "resources"}) {
            if (holds_script(folder)) return folder;
        }
        for (Path folder = program_folder;; folder = folder.parent_path()) {
            if (holds_script(folder / "resources")) return folder / "resources";
            if (folder == folder.parent_path()) break;
        }
    }
    return missing_resource("could not locate resources directory (looked for tidewell-gateway.mjs)");
}

Result<platform::Command> gateway_command(const Path& resources,
                                          const LaunchSettings& settings,
                                          platform::System system) {
    const auto node_name = platform::program_file_name("node", system);
    const Path node = resources / to_path(node_name);
    const Path modules = resources / "node_modules";
    if (!platform::is_file(node)) return missing_resource(node_name);
    if (!holds_script(resources)) return missing_resource(platform::kGatewayScript);
    if (!platform::is_file(resources / "package.json")) return missing_resource("package.json (with vavorodo deps)");
    if (!platform::is_folder(modules)) return missing_resource("node_modules/ (vavorodo dependencies)");

    return platform::Command{
        .program = node,
        .args = {to_text(resources / to_path(platform::kGatewayScript)),
                 "gateway",
                 "--port",
                 std::to_string(settings.port),
                 "--bind",
                 settings.bind,
                 "--auth",
                 settings.auth,
                 "--allow-unconfigured"},
        .working_dir = resources,
        .env = {{"VAVORODO_STATE_DIR", to_text(platform::gateway_state_dir())},
                {"VAVORODO_CONFIG_PATH", to_text(platform::chat_json_path())},
                {"NODE_PATH", to_text(modules)},
                {"VAVORODO_NO_AUTO_UPDATE", "1"},
                {"VAVORODO_LOG_LEVEL", settings.log_level.empty() ? std::nullopt : std::optional(settings.log_level)}},
        .output = platform::Stdio::Inherit,
        .errors = platform::Stdio::Inherit,
    };
}

int run_launcher(std::span<const std::string> arguments) {
    say("{} v{} (build {} UTC)", kLauncherName, product::kVersion, product::kBuildStamp);
    const auto settings = parse_launcher_arguments(arguments);
    if (!settings) say("{}", settings.error());
    if (!settings || settings->help) {
        platform::write_stderr(kUsage);
        return settings ? 0 : 1;
    }

    if (settings->until_input_ends) end_with_input();
    const auto code = run_gateway(*settings);
    if (!code) {
        say("{}", code.error());
        return 1;
    }
    if (*code != 0) say("node vavorodo exited {}", *code);
    return launcher_exit_code(*code);
}

}  // namespace tw::gateway

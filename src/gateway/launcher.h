#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/process.h"
#include "platform/system.h"

/// `tidewell-launcher`: starts the gateway from the shipped resources and passes on its exit code.
namespace tw::gateway {

inline constexpr std::string_view kLauncherName = "tidewell-launcher";

/// Begins each of the launcher's own lines, which share a stream with the gateway's.
inline constexpr std::string_view kLauncherPrefix = "[tidewell-launcher] ";

/// The flag that sets `LaunchSettings::until_input_ends`.
inline constexpr std::string_view kUntilInputEnds = "--until-input-ends";

struct LaunchSettings {
    std::uint16_t port = 0;
    std::string bind = "loopback";
    std::string auth = "none";
    std::string log_level = "info";
    /// Whether the launcher ends, and leaves the gateway running, once its standard input closes: a pipe from the
    /// program that started it closes when that program ends, however it ends.
    bool until_input_ends = false;
    bool help = false;  ///< The other members mean nothing then.
};

Result<LaunchSettings> parse_launcher_arguments(std::span<const std::string> arguments);

/// The folder that the environment names, else the nearest one around `program_folder` that holds the gateway script.
Result<Path> find_launcher_resources(const Path& program_folder);

/// How to start the gateway from `resources`; fails when something that it needs is not there.
Result<platform::Command> gateway_command(const Path& resources,
                                          const LaunchSettings& settings,
                                          platform::System system = platform::kSystem);

/// The gateway's code where a caller can see it whole (0 to 255), else 1.
constexpr int launcher_exit_code(int gateway_code) {
    return gateway_code >= 0 && gateway_code <= 255 ? gateway_code : 1;
}

/// The whole program; returns its exit code.
int run_launcher(std::span<const std::string> arguments);

}  // namespace tw::gateway

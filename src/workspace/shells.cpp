#include "workspace/shells.h"

#include <array>
#include <vector>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "workspace/gateway_runtime.h"

namespace tw::workspace {
namespace {

using platform::Command;
using platform::System;

struct Shell {
    System system;
    std::string_view name;
    std::string_view program;
    std::string_view args;  ///< Separated by spaces.
};

constexpr std::array kShells{
    Shell{System::Windows, "cmd", "cmd.exe", ""},
    Shell{System::Windows, "pwsh", "powershell.exe", "-NoLogo"},
    Shell{System::Windows, "wsl", "wsl.exe", "--distribution Ubuntu bash"},
    Shell{System::Linux, "bash", "bash", ""},
    Shell{System::Linux, "sh", "sh", ""},
    Shell{System::Linux, "zsh", "zsh", ""},
};

Command native_command(const Shell& shell) {
    const bool windows = shell.system == System::Windows;
    Command command{.program = windows ? resolve_shell_executable(shell.program) : to_path(shell.program)};
    for (const auto arg : split(shell.args, ' ')) {
        if (!arg.empty()) command.args.emplace_back(arg);
    }
    return command;
}

Result<Command> tui_command(const Path& resources) {
    const GatewayRuntime runtime(resources);
    if (!platform::path_exists(runtime.node)) {
        return fail("bundled node not found at {} (expected from installer resources)", to_text(runtime.node));
    }
    if (!platform::path_exists(runtime.script)) {
        return fail("bundled tidewell-gateway.mjs not found at {} (reinstall Tidewell)", to_text(runtime.script));
    }
    auto command = runtime.configured_command({"tui", "--local"});
    command.env["VAVORODO_NO_PLUGINS"] = "1";
    return command;
}

}  // namespace

Result<Command> shell_command(std::string_view shell, const Path& resources, System system) {
    if (shell == kTuiShell) return tui_command(resources);
    std::vector<std::string_view> supported;
    for (const auto& known : kShells) {
        if (known.system != system) continue;
        if (known.name == shell) return native_command(known);
        supported.push_back(known.name);
    }
    supported.push_back(kTuiShell);
    return fail(
        "unknown shell on {}: '{}' (supported: {})", platform::system_name(system), shell, join(supported, ", "));
}

Path resolve_shell_executable(std::string_view name) {
    if (name.find_first_of("/\\") != std::string_view::npos) return to_path(name);
    const auto search_path = platform::get_env("PATH").value_or("");
    for (const auto folder : split(search_path, ';')) {
        if (folder.empty()) continue;
        auto candidate = to_path(folder) / to_path(name);
        if (platform::path_exists(candidate)) return candidate;
        for (const auto* extension : {"exe", "cmd", "bat"}) {
            if (platform::path_exists(candidate.replace_extension(extension))) return candidate;
        }
    }
    return to_path(name);
}

Command with_batch_interpreter(Command command) {
    const auto program = to_text(command.program);
    if (const auto lower = ascii_lower(program); lower.ends_with(".cmd") || lower.ends_with(".bat")) {
        command.args.insert(command.args.begin(), {"/D", "/C", program});
        command.program = resolve_shell_executable("cmd.exe");
    }
    return command;
}

std::string as_input_line(std::string input, std::string_view shell, System system) {
    if (input.ends_with('\n') || input.ends_with('\r')) return input;
    if (system == System::Linux) return input + "\n";
    return input + (shell == kTuiShell ? "\r" : "\r\n");
}

}  // namespace tw::workspace

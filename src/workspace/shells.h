#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/process.h"
#include "platform/system.h"

/// The shells that a terminal can run, and how each is started and fed.
namespace tw::workspace {

/// The gateway's own text interface.
inline constexpr std::string_view kTuiShell = "tw-terminal";

/// The program, arguments and environment of `shell`.
Result<platform::Command> shell_command(std::string_view shell,
                                        const Path& resources,
                                        platform::System system = platform::kSystem);

/// Windows: `name` on `PATH`, as it stands or as an .exe, .cmd or .bat file; `name` itself when there is none.
Path resolve_shell_executable(std::string_view name);

/// `command`, run through cmd.exe when its program is a batch file.
platform::Command with_batch_interpreter(platform::Command command);

/// `input` with the line end that `shell` expects, unless it already has one.
std::string as_input_line(std::string input, std::string_view shell, platform::System system = platform::kSystem);

}  // namespace tw::workspace

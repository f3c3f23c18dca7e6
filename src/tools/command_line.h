#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

/// Reads the command line that an agent wants to run. Nothing here starts a program or looks at the disk.
namespace tw::tools {

/// The quoted words and the "~" words that look like paths, in order. This catches an honest slip and is no sandbox:
/// a shell has many other ways to name a file.
std::vector<std::string_view> path_tokens(std::string_view command);

struct Launch {
    enum class Route { Shell, Python };

    Route route = Route::Shell;
    platform::Command command;
};

/// Python code given with "-c" goes straight to the interpreter, out of reach of the shell's quoting, unless what
/// follows the code holds an operator, a line break or a substitution of the shell's. The code's drive paths get
/// slashes on either route, since Python would read their backslashes as escapes. Anything else goes to the system's
/// shell.
Launch plan_launch(std::string_view command, platform::System system);

}  // namespace tw::tools

/*
 * Prepares a command's environment and streams for starting a process. Both functions leave the
 * caller's command as it was.
 */
#include "platform/command.h"

#include "platform/environment.h"

namespace tw::platform {

std::vector<std::string> environment_entries(const Command& command) {
    auto environment = current_environment();
    for (const auto& [name, value] : command.env) {
        // An existing name has to go first, since `emplace` would keep its old value. A change
        // without a value thereby removes the variable.
        environment.erase(name);
        if (value) environment.emplace(name, *value);
    }
    std::vector<std::string> entries;
    entries.reserve(environment.size());
    for (const auto& [name, value] : environment) {
        entries.push_back(fmt::format("{}={}", name, value));
    }
    return entries;
}

Command without_pipes(Command command) {
    for (Stdio* stream : {&command.input, &command.output, &command.errors}) {
        if (*stream == Stdio::Pipe) *stream = Stdio::Null;
    }
    return command;
}

}  // namespace tw::platform

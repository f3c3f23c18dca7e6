#include "platform/process_table.h"

#include <sys/stat.h>

#include <csignal>

#include "base/text.h"
#include "platform/files.h"
#include "platform/posix/descriptor.h"

namespace tw::platform {
namespace {

std::string executable_name(const Path& process, std::string_view short_name) {
    std::error_code error;
    const auto name = std::filesystem::read_symlink(process / "exe", error).filename().native();
    // The system adds this when the file was replaced, by an update for one, while the program runs.
    return error ? std::string(short_name) : replace_all(name, " (deleted)", "");
}

/// Empty for what is not a living process of this user. A process may end at any point in here.
std::optional<RunningProgram> describe(const Path& process) {
    const auto id = parse_integer<ProcessId>(process.filename().native());
    struct stat owner{};
    if (!id || stat(process.c_str(), &owner) != 0 || owner.st_uid != geteuid()) return std::nullopt;

    // "id (name) state parent ...", where the name may hold anything.
    const auto line = read_file(process / "stat").value_or("");
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    const auto fields = split(std::string_view(line).substr(close), ' ');
    if (fields.size() < 3 || fields[1] == "Z") return std::nullopt;
    return RunningProgram{*id,
                          parse_integer<ProcessId>(fields[2]).value_or(0),
                          executable_name(process, line.substr(open + 1, close - open - 1))};
}

}  // namespace

Result<std::vector<RunningProgram>> running_programs() {
    TW_TRY(const auto entries, context(list_folder("/proc"), "/proc"));
    std::vector<RunningProgram> programs;
    for (const auto& entry : entries) {
        if (auto program = describe(entry)) programs.push_back(std::move(*program));
    }
    return programs;
}

Result<void> kill_process(ProcessId id) {
    // Zero and negative ids would name whole groups.
    if (static_cast<pid_t>(id) <= 0) return fail_errno(EINVAL);
    if (kill(static_cast<pid_t>(id), SIGKILL) != 0 && errno != ESRCH) return fail_errno();
    return {};
}

}  // namespace tw::platform

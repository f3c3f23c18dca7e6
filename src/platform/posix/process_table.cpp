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

/// "id (name) state parent ...", where the name may hold anything.
struct StatLine {
    std::string name;
    std::vector<std::string> fields;  ///< From the state on: the field numbered n in proc(5) is `fields[n - 3]`.
};

/// Empty for a process that has ended, a zombie included.
std::optional<StatLine> read_stat(const Path& process) {
    const auto line = read_file(process / "stat").value_or("");
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > line.size()) return std::nullopt;
    StatLine stat{line.substr(open + 1, close - open - 1), {}};
    for (const auto field : split(std::string_view(line).substr(close + 2), ' '))
        stat.fields.emplace_back(field);
    if (stat.fields.size() < 2 || stat.fields[0] == "Z") return std::nullopt;
    return stat;
}

/// Empty for what is not a living process of this user. A process may end at any point in here.
std::optional<RunningProgram> describe(const Path& process) {
    const auto id = parse_integer<ProcessId>(process.filename().native());
    struct stat owner{};
    if (!id || stat(process.c_str(), &owner) != 0 || owner.st_uid != geteuid()) return std::nullopt;
    const auto stat = read_stat(process);
    if (!stat) return std::nullopt;
    return RunningProgram{
        *id, parse_integer<ProcessId>(stat->fields[1]).value_or(0), executable_name(process, stat->name)};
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

std::optional<Path> executable_of(ProcessId id) {
    std::error_code error;
    auto file = std::filesystem::read_symlink(fmt::format("/proc/{}/exe", id), error);
    if (error) return std::nullopt;
    return file;
}

std::optional<std::uint64_t> process_start_time(ProcessId id) {
    constexpr std::size_t kStartTime = 22 - 3;
    const auto stat = read_stat(fmt::format("/proc/{}", id));
    if (!stat || stat->fields.size() <= kStartTime) return std::nullopt;
    return parse_integer<std::uint64_t>(stat->fields[kStartTime]);
}

std::optional<std::uint64_t> pid_namespace() {
    struct stat status{};
    if (stat("/proc/self/ns/pid", &status) != 0) return std::nullopt;
    return status.st_ino;
}

Result<void> kill_process(ProcessId id) {
    // Zero and negative ids would name whole groups.
    if (static_cast<pid_t>(id) <= 0) return fail_errno(EINVAL);
    if (kill(static_cast<pid_t>(id), SIGKILL) != 0 && errno != ESRCH) return fail_errno();
    return {};
}

}  // namespace tw::platform

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "base/result.h"
#include "platform/path.h"
#include "platform/system.h"

/// Processes that are not this one's children.
namespace tw::platform {

struct RunningProgram {
    ProcessId id = 0;
    ProcessId parent = 0;
    std::string file_name;  ///< Of its executable, such as "node" or "node.exe".
};

/// The processes that are alive; on Linux, only the user's own.
Result<std::vector<RunningProgram>> running_programs();

/// The file that a living process runs, when the system tells.
std::optional<Path> executable_of(ProcessId id);

/// The processes other than this one that run a program that lies in `folder` or in a folder within it.
Result<std::vector<RunningProgram>> programs_running_from(const Path& folder);

/// When the process is alive, the time of its start in a unit of the system's: together with the id, it tells the
/// process apart from one that is given the same id after it.
std::optional<std::uint64_t> process_start_time(ProcessId id);

/// Where the system has them (Linux), the pid namespace of this process: the ids and start times that it reads are
/// those of that namespace alone, and say nothing of a process in another.
std::optional<std::uint64_t> pid_namespace();

/// A process, told apart by the time of its start from one that is later given the same id.
struct ProcessStart {
    ProcessId id = 0;
    std::uint64_t start_time = 0;

    static constexpr auto kJson = json::record(
        "ProcessStart", json::field("id", &ProcessStart::id), json::field("startTime", &ProcessStart::start_time));
};

/// Whether the process still runs: one that has ended, or whose id has passed to a younger one, no longer starts at
/// that time.
bool is_running(const ProcessStart& process);

/// This process and those that descend from it, as they are now.
Result<std::vector<ProcessStart>> own_process_tree();

/// Ends one process at once. One that has already gone is no error.
Result<void> kill_process(ProcessId id);

/// Ends a process and its descendants, but never this process.
Result<void> kill_process_tree(ProcessId root);

}  // namespace tw::platform

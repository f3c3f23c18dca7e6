#include "platform/process_table.h"

#include "platform/windows/spawn.h"

// After <windows.h>, which it needs.
#include <tlhelp32.h>

namespace tw::platform {
namespace {

std::optional<FILETIME> start_time(ProcessId id) {
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    FILETIME started{};
    FILETIME unused{};
    if (!process || !GetProcessTimes(process.get(), &started, &unused, &unused, &unused)) return std::nullopt;
    return started;
}

/// A process goes on naming a parent that has ended, and that id may have passed to a stranger, who is then younger.
ProcessId living_parent(const PROCESSENTRY32W& entry) {
    const auto child = start_time(entry.th32ProcessID);
    const auto parent = start_time(entry.th32ParentProcessID);
    return child && parent && CompareFileTime(&*parent, &*child) <= 0 ? entry.th32ParentProcessID : 0;
}

}  // namespace

Result<std::vector<RunningProgram>> running_programs() {
    const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return fail_win32();
    std::vector<RunningProgram> programs;
    PROCESSENTRY32W entry{.dwSize = sizeof entry};
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        programs.push_back({entry.th32ProcessID, living_parent(entry), narrow(entry.szExeFile)});
    }
    return programs;
}

std::optional<std::uint64_t> pid_namespace() {
    return std::nullopt;
}

std::optional<std::uint64_t> process_start_time(ProcessId id) {
    // A process that has ended stays known for as long as a handle to it is open.
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    DWORD exit_code = 0;
    if (!process || !GetExitCodeProcess(process.get(), &exit_code) || exit_code != STILL_ACTIVE) return std::nullopt;
    const auto started = start_time(id);
    if (!started) return std::nullopt;
    return (std::uint64_t{started->dwHighDateTime} << 32) | started->dwLowDateTime;
}

std::optional<Path> executable_of(ProcessId id) {
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process) return std::nullopt;
    auto image = query_text([&](wchar_t* buffer, DWORD size) {
        return QueryFullProcessImageNameW(process.get(), 0, buffer, &size) ? size : 0;
    });
    if (!image) return std::nullopt;
    return Path(std::move(*image));
}

Result<void> kill_process(ProcessId id) {
    if (id == 0) return fail_win32(ERROR_INVALID_PARAMETER);
    const Handle process(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER ? Result<void>() : fail_win32();
    if (TerminateProcess(process.get(), kKilledExitCode)) return {};

    // Access is also denied to a process that is ending by itself.
    const DWORD error = GetLastError();
    DWORD exit_code = 0;
    if (GetExitCodeProcess(process.get(), &exit_code) && exit_code != STILL_ACTIVE) return {};
    return fail_win32(error);
}

}  // namespace tw::platform

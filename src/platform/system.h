#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/path.h"

/// Facts about the system and about this process.
namespace tw::platform {

/// Rules that differ by system take this as a parameter, so that both forms are compiled and tested everywhere.
enum class System { Linux, Windows };

#ifdef _WIN32
inline constexpr System kSystem = System::Windows;
#else
inline constexpr System kSystem = System::Linux;
#endif

constexpr std::string_view system_name(System system = kSystem) {
    return system == System::Windows ? "Windows" : "Linux";
}

/// "node" on Linux, "node.exe" on Windows.
inline std::string program_file_name(std::string_view name, System system = kSystem) {
    return std::string(name) + (system == System::Windows ? ".exe" : "");
}

using ProcessId = std::uint32_t;

/// The first call of every `main`: readies the standard streams, and returns the arguments after the program's name.
std::vector<std::string> enter_main(int argc, char** argv);

/// Puts back what `enter_main` changed outside this process: on Windows the console's code page. An ordinary exit
/// does this itself; any other way out calls it first. Harmless a second time.
void leave_console();

/// Ends the process at once with `code`, as `std::_Exit` does, but after `leave_console`.
[[noreturn]] void exit_now(int code);

/// Whether standard input and standard output are both a terminal that is still there.
bool has_terminal();

ProcessId process_id();

/// Whether this process runs as root. Always false on Windows, which has no such user.
bool runs_as_root();
Result<Path> current_executable();

/// Where the program `name` would be if it lay beside the running one.
Result<Path> sibling_program(std::string_view name);

/// A program of the system's own, from its folder rather than from `PATH`, which anybody may put another before: on
/// Windows that of `GetSystemDirectory`, on Linux "/usr/bin".
Result<Path> system_program(std::string_view name);

std::optional<std::string> host_name();

/// Lets this process open as many files and sockets as the system allows it, rather than the smaller number that it is
/// given at first, as servers do. Returns the new limit; on Windows, which has no such limit on sockets, nothing is
/// changed.
Result<std::uint64_t> raise_open_files_limit();

}  // namespace tw::platform

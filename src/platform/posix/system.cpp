#include "platform/system.h"

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>

#include "platform/posix/descriptor.h"
#include "platform/system_error.h"

namespace tw::platform {

std::vector<std::string> enter_main(int argc, char** argv) {
    // A reader that has gone, or a file-size limit, should fail the write rather than end the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc < 1) return {};
    return {argv + 1, argv + argc};
}

void leave_console() {}

void exit_now(int code) {
    std::_Exit(code);
}

bool has_terminal() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

ProcessId process_id() {
    return static_cast<ProcessId>(getpid());
}

bool runs_as_root() {
    return geteuid() == 0;
}

Result<Path> current_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return fail_system(error);
    return path;
}

std::optional<std::string> host_name() {
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return std::nullopt;
    return name.data();
}

Result<std::uint64_t> raise_open_files_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return fail_errno();
    if (limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return fail_errno();
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

Result<Path> system_program(std::string_view name) {
    return Path("/usr/bin") / to_path(name);
}

}  // namespace tw::platform

#include "platform/posix/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <csignal>

#include "base/text.h"
#include "platform/command.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/posix/keeper.h"

namespace tw::platform {
namespace {

/// The settings of one `posix_spawn`, with the child's ends of its pipes.
class SpawnPlan {
public:
    explicit SpawnPlan(bool own_session) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);

        // The child must not inherit the signals that this process blocks or ignores.
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes_, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes_, &signals);
        const int flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | (own_session ? POSIX_SPAWN_SETSID : 0);
        posix_spawnattr_setflags(&attributes_, static_cast<short>(flags));
    }

    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;

    ~SpawnPlan() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }

    /// Sets up the child's stream `fd`, and returns this side's end when it is a pipe.
    Result<Descriptor> connect(int fd, Stdio kind) {
        if (kind == Stdio::Inherit) return Descriptor();
        if (kind == Stdio::Null) {
            Descriptor null(open("/dev/null", O_RDWR | O_CLOEXEC));
            if (!null) return fail_errno();
            give_child(fd, std::move(null));
            return Descriptor();
        }

        std::array<int, 2> ends{};
        if (pipe2(ends.data(), O_CLOEXEC) != 0) return fail_errno();
        if (fd == STDIN_FILENO) std::swap(ends[0], ends[1]);
        const auto [ours, childs] = ends;
        give_child(fd, Descriptor(childs));
        fcntl(ours, F_SETFL, O_NONBLOCK);
        return Descriptor(ours);
    }

    Result<pid_t> start(const Path& program, const std::optional<Path>& working_dir, char** argv, char** envp) {
        // Libraries open sockets that are not close-on-exec; a child holding one would keep its port busy.
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
        if (working_dir) posix_spawn_file_actions_addchdir_np(&actions_, working_dir->c_str());
        pid_t pid = 0;
        const int error = posix_spawn(&pid, program.c_str(), &actions_, &attributes_, argv, envp);
        if (error != 0) return fail_errno(error);
        return pid;
    }

    Result<Keeper> start_kept(const Command& command, const Path& program, char** argv, char** envp) {
        return platform::start_kept({.program = program.c_str(),
                                     .working_dir = command.working_dir ? command.working_dir->c_str() : nullptr,
                                     .argv = argv,
                                     .envp = envp,
                                     .streams = streams_,
                                     .leave_jobs = command.leave_jobs});
    }

private:
    void give_child(int fd, Descriptor source) {
        posix_spawn_file_actions_adddup2(&actions_, source.get(), fd);
        streams_.at(static_cast<std::size_t>(fd)) = source.get();
        child_ends_.push_back(std::move(source));
    }

    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    std::vector<Descriptor> child_ends_;
    std::array<int, 3> streams_{-1, -1, -1};
};

Result<Path> locate(const Path& program) {
    // Absolute, or the child's working directory would change which file is meant.
    if (program.has_parent_path()) return absolute_path(program);
    if (auto found = find_on_path(program.native())) return *found;
    return fail_errno(ENOENT);
}

}  // namespace

Result<Spawned> spawn(const Command& command, bool own_session) {
    TW_TRY(const auto program, locate(command.program));
    auto arguments = command.args;
    arguments.insert(arguments.begin(), command.program.native());
    auto variables = environment_entries(command);
    TW_TRY(auto argv, null_terminated(arguments));
    TW_TRY(auto envp, null_terminated(variables));

    SpawnPlan plan(own_session);
    Spawned child;
    TW_TRY(child.input, plan.connect(STDIN_FILENO, command.input));
    TW_TRY(child.output, plan.connect(STDOUT_FILENO, command.output));
    TW_TRY(child.errors, plan.connect(STDERR_FILENO, command.errors));
    if (command.contain_descendants) {
        TW_TRY(auto keeper, plan.start_kept(command, program, argv.data(), envp.data()));
        child.pid = keeper.id;
        child.lifeline = std::move(keeper.lifeline);
    } else {
        TW_TRY(child.pid, plan.start(program, command.working_dir, argv.data(), envp.data()));
    }
    return child;
}

Result<std::vector<char*>> null_terminated(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        if (text.find('\0') != std::string::npos) return fail("an argument or variable holds a NUL byte");
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

int reap(pid_t pid) {
    int status = 0;
    uninterrupted([&] { return waitpid(pid, &status, 0); });
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

std::optional<Path> find_on_path(std::string_view name) {
    const auto path = get_env("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    for (const auto folder : split(path, ':')) {
        auto candidate = to_path(folder) / to_path(name);
        if (candidate.is_absolute() && is_file(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

}  // namespace tw::platform

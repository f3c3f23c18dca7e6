#include "platform/posix/keeper.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <csignal>
#include <ctime>

#include "platform/posix/descriptor.h"

// The keeper is forked from a process with many threads, so that until its end it may only make system calls: no
// allocation, no locks, no formatting.
namespace tw::platform {
namespace {

constexpr int kLongestSweep = 2000;
constexpr long kPauseBetweenSweepsNs = 5'000'000;

// A signal handler can reach only a global. It lives in the keeper alone, which has one thread.
volatile sig_atomic_t kept_program = 0;

void end_kept_program(int /*signal*/) {
    const int saved = errno;
    if (kept_program > 0) kill(kept_program, SIGKILL);
    errno = saved;
}

void set_handler(int signal, void (*handler)(int)) {
    struct sigaction action{};
    action.sa_handler = handler;
    sigaction(signal, &action, nullptr);
}

void reset_signals() {
    for (int signal = 1; signal < NSIG; ++signal) {
        set_handler(signal, SIG_DFL);
    }
}

/// "/proc/self/task/<id>/children", the children of the keeper's one thread.
void children_file(char (&path)[64]) {
    constexpr char kPrefix[] = "/proc/self/task/";
    constexpr char kSuffix[] = "/children";
    char digits[16];
    int count = 0;
    for (auto id = getpid(); id > 0; id /= 10) {
        digits[count++] = static_cast<char>('0' + id % 10);
    }
    std::size_t at = 0;
    for (const char c : kPrefix) {
        if (c != '\0') path[at++] = c;
    }
    while (count > 0) {
        path[at++] = digits[--count];
    }
    for (const char c : kSuffix) {
        path[at++] = c;
    }
}

/// Kills the children that the file lists. False when it lists none.
bool kill_children(const char* path) {
    char listed[4096];
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    const auto count = read(file, listed, sizeof listed);
    close(file);
    bool any = false;
    pid_t id = 0;
    // Each id is followed by a space, so that one that was cut off at the end of the buffer is never taken.
    for (ssize_t i = 0; i < count; ++i) {
        if (listed[i] >= '0' && listed[i] <= '9') {
            id = id * 10 + (listed[i] - '0');
        } else {
            if (id > 0) any = kill(id, SIGKILL) == 0 || any;
            id = 0;
        }
    }
    return any;
}

void reap_ended_children() {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

/// Each round ends the children; those that they had started become the keeper's children, for the next round.
void end_descendants() {
    char path[64] = {};
    children_file(path);
    for (int round = 0; round < kLongestSweep && kill_children(path); ++round) {
        const timespec pause{0, kPauseBetweenSweepsNs};
        nanosleep(&pause, nullptr);
        reap_ended_children();
    }
    reap_ended_children();
}

[[noreturn]] void keep(const KeptProgram& kept) {
    setsid();
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    // SIGTERM is blocked from the fork on: it waits until the program's id is known.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_SETMASK, &signals, nullptr);
    reset_signals();
    set_handler(SIGTERM, end_kept_program);

    for (int fd = 0; fd < 3; ++fd) {
        if (kept.streams[fd] >= 0) dup2(kept.streams[fd], fd);
    }
    close_range(3, ~0U, 0);

    const pid_t program = fork();
    if (program == 0) {
        set_handler(SIGTERM, SIG_DFL);
        sigemptyset(&signals);
        sigprocmask(SIG_SETMASK, &signals, nullptr);
        if (kept.working_dir == nullptr || chdir(kept.working_dir) == 0) execve(kept.program, kept.argv, kept.envp);
        _exit(127);
    }
    kept_program = program;
    // The keeper's own copies of the streams would hold pipes open after all that writes to them has ended.
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) {
        dup2(null, fd);
    }
    if (null > 2) close(null);
    sigemptyset(&signals);
    sigprocmask(SIG_SETMASK, &signals, nullptr);

    // Orphans are reaped as they end. The program is looked at before it is reaped, so that the handler can no longer
    // reach its id by the time another process may be given it.
    int status = 0;
    while (program > 0) {
        siginfo_t ended{};
        if (waitid(P_ALL, 0, &ended, WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ended.si_pid == program) kept_program = 0;
        waitpid(ended.si_pid, ended.si_pid == program ? &status : nullptr, 0);
        if (ended.si_pid == program) break;
    }
    end_descendants();
    if (program < 0) _exit(127);
    _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
}

}  // namespace

Result<pid_t> start_kept(const KeptProgram& kept) {
    // Held back until the keeper has its own handler: this process's would take a SIGTERM for a request to end itself.
    sigset_t terminate;
    sigset_t previous;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &terminate, &previous);
    const pid_t keeper = fork();
    if (keeper == 0) keep(kept);
    const int error = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (keeper < 0) return fail_errno(error);
    return keeper;
}

}  // namespace tw::platform

#include "platform/posix/keeper.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>

#include <csignal>
#include <ctime>

// The keeper is forked from a process with many threads, so that until its end it may only make system calls: no
// allocation, no locks, no formatting.
namespace tw::platform {
namespace {

constexpr int kLongestSweep = 2000;
constexpr long kPauseBetweenSweepsNs = 5'000'000;

/// The signals that ask the keeper to end all it keeps.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void reset_signals() {
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        sigaction(signal, &action, nullptr);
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

/// Reaps the children that have ended, up to the program; whether that was among them. Its status goes to `status`.
bool reap_program(pid_t program, int& status) {
    int ended_status = 0;
    for (pid_t child = 0; (child = waitpid(-1, &ended_status, WNOHANG)) > 0;) {
        if (child != program) continue;
        status = ended_status;
        return true;
    }
    return false;
}

/// Whether the signals that the descriptor has gathered ask the keeper to end.
bool asked_to_end(int signals) {
    bool asked = false;
    signalfd_siginfo received{};
    while (read(signals, &received, sizeof received) == static_cast<ssize_t>(sizeof received)) {
        asked = asked || received.ssi_signo != SIGCHLD;
    }
    return asked;
}

/// Moves the lifeline above the streams, puts the streams in place, and closes everything else.
int arrange_descriptors(const KeptProgram& kept, int lifeline) {
    const int life = fcntl(lifeline, F_DUPFD_CLOEXEC, 3);
    for (int fd = 0; fd < 3; ++fd) {
        if (kept.streams[fd] >= 0) dup2(kept.streams[fd], fd);
    }
    if (life > 3) close_range(3, life - 1, 0);
    close_range(life < 3 ? 3 : life + 1, ~0U, 0);
    return life;
}

[[noreturn]] void keep(const KeptProgram& kept, int lifeline) {
    setsid();
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    // The signals that end the keeper are blocked from the fork on, so that none is lost before the program's id is
    // known. They and SIGCHLD are read from a descriptor, beside the lifeline.
    sigset_t watched;
    sigemptyset(&watched);
    for (const int signal : kEndingSignals) {
        sigaddset(&watched, signal);
    }
    sigaddset(&watched, SIGCHLD);
    sigprocmask(SIG_SETMASK, &watched, nullptr);
    reset_signals();
    const int life = arrange_descriptors(kept, lifeline);
    const int signals = signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK);

    const pid_t program = fork();
    if (program == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (kept.working_dir == nullptr || chdir(kept.working_dir) == 0) execve(kept.program, kept.argv, kept.envp);
        _exit(127);
    }
    // The keeper's own copies of the streams would hold pipes open after all that writes to them has ended.
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) {
        dup2(null, fd);
    }
    if (null > 2) close(null);
    if (program < 0) _exit(127);

    // The program is signalled only before it is reaped, so that its id can never be another process's by then.
    int status = 0;
    bool ending = life < 0 || signals < 0;
    for (bool ended = false; !ended;) {
        pollfd events[] = {{signals, POLLIN, 0}, {ending ? -1 : life, POLLIN, 0}};
        if (!ending && poll(events, 2, -1) < 0 && errno != EINTR) ending = true;
        // Nothing is ever written to the lifeline: it is readable once its last write end has closed.
        if (events[1].revents != 0) ending = true;
        if (events[0].revents != 0 && asked_to_end(signals)) ending = true;
        ended = reap_program(program, status);
        if (ending && !ended) {
            kill(program, SIGKILL);
            waitpid(program, &status, 0);
            ended = true;
        }
    }
    if (ending || !kept.leave_jobs) end_descendants();
    _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
}

}  // namespace

Result<Keeper> start_kept(const KeptProgram& kept) {
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) return fail_errno();
    Descriptor reading(ends[0]);
    Keeper keeper{.lifeline = Descriptor(ends[1])};

    // Held back until the keeper reads them itself: this process's handlers would take them for requests to end
    // this process.
    sigset_t ending;
    sigset_t previous;
    sigemptyset(&ending);
    for (const int signal : kEndingSignals) {
        sigaddset(&ending, signal);
    }
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    keeper.id = fork();
    if (keeper.id == 0) keep(kept, reading.get());
    const int error = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (keeper.id < 0) return fail_errno(error);
    return keeper;
}

}  // namespace tw::platform

#include "platform/browser.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <array>
#include <csignal>
#include <future>
#include <mutex>
#include <thread>

#include "base/text.h"
#include "platform/command.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/spawn.h"

namespace tw::platform {
namespace {

// Where the browser expects the two ends of `--remote-debugging-pipe`.
constexpr int kBrowserReads = 3;
constexpr int kBrowserWrites = 4;

constexpr std::array kBrowserNames{"chromium", "chromium-browser", "google-chrome", "microsoft-edge"};

struct Pipe {
    Descriptor read_end;
    Descriptor write_end;
};

Result<Pipe> make_pipe() {
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) return fail_errno();
    return Pipe{Descriptor(ends[0]), Descriptor(ends[1])};
}

/// What the child needs, made before the fork: after it only calls that allocate nothing are safe.
struct Launch {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> variables;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

Result<Launch> prepare(const BrowserCommand& command) {
    Launch launch;
    launch.program = command.program.native();
    if (!command.program.has_parent_path()) {
        const auto found = find_on_path(launch.program);
        if (!found) return fail("{}: not found on PATH", launch.program);
        launch.program = found->native();
    }
    launch.arguments.push_back(command.program.native());
    launch.arguments.insert(launch.arguments.end(), command.args.begin(), command.args.end());
    launch.arguments.emplace_back("--remote-debugging-pipe");
    launch.variables = environment_entries(Command{.env = command.env});
    TW_TRY(launch.argv, null_terminated(launch.arguments));
    TW_TRY(launch.envp, null_terminated(launch.variables));
    return launch;
}

/// Moves `fd` to a number above the pipe's two, so that placing one end cannot close another.
int above_pipe(int fd, bool close_on_exec) {
    return fcntl(fd, close_on_exec ? F_DUPFD_CLOEXEC : F_DUPFD, kBrowserWrites + 1);
}

/// In the forked child. Writes errno to `report` and ends when the browser cannot be started.
[[noreturn]] void become_browser(
    const Launch& launch, pid_t parent, int browser_reads, int browser_writes, int report) {
    // The signal follows the death of the thread that forked, which is the window's thread and lasts as long as the
    // process. The parent may have died before this line.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    // Its own group, so that one signal reaches every process that the browser starts.
    setpgid(0, 0);

    sigset_t signals;
    sigemptyset(&signals);
    sigprocmask(SIG_SETMASK, &signals, nullptr);
    for (int signal = 1; signal < NSIG; ++signal) {
        std::signal(signal, SIG_DFL);
    }

    report = above_pipe(report, true);
    const int reads = above_pipe(browser_reads, false);
    const int writes = above_pipe(browser_writes, false);
    const int nothing = open("/dev/null", O_RDWR);
    const bool placed = report >= 0 && reads >= 0 && writes >= 0 && nothing >= 0 && dup2(nothing, STDIN_FILENO) >= 0 &&
                        dup2(nothing, STDOUT_FILENO) >= 0 && dup2(nothing, STDERR_FILENO) >= 0 &&
                        dup2(reads, kBrowserReads) >= 0 && dup2(writes, kBrowserWrites) >= 0;
    if (placed) {
        // Nothing else of this process reaches the browser; `report` closes on exec.
        const auto first = static_cast<unsigned>(kBrowserWrites + 1);
        const auto kept = static_cast<unsigned>(report);
        if (kept > first) close_range(first, kept - 1, 0);
        close_range(kept + 1, ~0U, 0);
        execve(launch.program.c_str(), launch.argv.data(), launch.envp.data());
    }
    const int error = errno;
    std::ignore = write(report, &error, sizeof error);
    _exit(127);
}

/// Blocks until the child has run its program or failed to.
Result<void> await_exec(const Descriptor& report) {
    int error = 0;
    const auto count = uninterrupted([&] { return read(report.get(), &error, sizeof error); });
    if (count == static_cast<ssize_t>(sizeof error)) return fail_errno(error);
    return {};
}

class PosixBrowser final : public BrowserProcess {
public:
    PosixBrowser(pid_t pid, Descriptor to_browser, Descriptor from_browser, Pipe killed)
        : pid_(pid),
          to_browser_(std::move(to_browser)),
          from_browser_(std::move(from_browser)),
          killed_(std::move(killed)),
          waiter_([this] { await_end(); }) {}

    ~PosixBrowser() override {
        PosixBrowser::kill();
        waiter_.join();
    }
    PosixBrowser(const PosixBrowser&) = delete;
    PosixBrowser& operator=(const PosixBrowser&) = delete;

    [[nodiscard]] ProcessId id() const override { return static_cast<ProcessId>(pid_); }

    Result<void> write(std::string_view bytes) override {
        const std::lock_guard lock(write_mutex_);
        return write_all(to_browser_, bytes);
    }

    Result<std::size_t> read(char* buffer, std::size_t size) override {
        // Watches the latch too, since the browser's descendants may hold the pipe open after `kill`.
        std::array watched{pollfd{from_browser_.get(), POLLIN, 0}, pollfd{killed_.read_end.get(), POLLIN, 0}};
        if (uninterrupted([&] { return poll(watched.data(), watched.size(), -1); }) < 0) return fail_errno();
        if (watched[1].revents != 0) return 0;
        const auto count = uninterrupted([&] { return ::read(from_browser_.get(), buffer, size); });
        if (count < 0) return fail_errno();
        return static_cast<std::size_t>(count);
    }

    void kill() override {
        {
            const std::lock_guard lock(reap_mutex_);
            if (!reaped_) ::kill(-pid_, SIGKILL);
        }
        // The other end stays open, so that a read that comes later returns at once too.
        killed_.write_end.close();
    }

    std::optional<int> wait_for(Duration limit) override {
        limit = std::min<Duration>(limit, std::chrono::years(100));
        if (exit_code_.wait_for(limit) != std::future_status::ready) return std::nullopt;
        return exit_code_.get();
    }

private:
    /// Once the browser has ended, the rest of its group goes too, while its unreaped id still holds the group's.
    void await_end() {
        siginfo_t info{};
        uninterrupted([&] { return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT); });
        const std::lock_guard lock(reap_mutex_);
        ::kill(-pid_, SIGKILL);
        reaped_ = true;
        exit_promise_.set_value(reap(pid_));
    }

    const pid_t pid_;
    Descriptor to_browser_;
    Descriptor from_browser_;
    Pipe killed_;  ///< Its write end closes at `kill`.

    std::mutex write_mutex_;
    std::mutex reap_mutex_;
    bool reaped_ = false;
    std::promise<int> exit_promise_;
    std::shared_future<int> exit_code_ = exit_promise_.get_future();
    std::thread waiter_;
};

}  // namespace

Result<std::unique_ptr<BrowserProcess>> BrowserProcess::start(const BrowserCommand& command) {
    // A browser that has closed its end must make a write fail, not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    TW_TRY(const auto launch, prepare(command));
    TW_TRY(auto to_browser, make_pipe());
    TW_TRY(auto from_browser, make_pipe());
    TW_TRY(auto report, make_pipe());
    TW_TRY(auto killed, make_pipe());

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return fail_errno();
    if (pid == 0) {
        become_browser(launch, parent, to_browser.read_end.get(), from_browser.write_end.get(), report.write_end.get());
    }
    // Also in this process, or the browser could never be reaped before it has started.
    setpgid(pid, pid);
    report.write_end.close();
    to_browser.read_end.close();
    from_browser.write_end.close();
    if (auto started = await_exec(report.read_end); !started) {
        reap(pid);
        return tl::unexpected(context(std::move(started), launch.program).error());
    }
    auto browser = std::make_unique<PosixBrowser>(
        pid, std::move(to_browser.write_end), std::move(from_browser.read_end), std::move(killed));
    return browser;
}

std::optional<std::string> browser_version(const Path& program) {
    constexpr Duration kLimit = std::chrono::seconds(10);
    const auto ran = run({.program = program, .args = {"--version"}, .errors = Stdio::Null}, {.time_limit = kLimit});
    if (!ran || ran->exit_code != 0 || ran->timed_out) return std::nullopt;
    // A wrapper script may say something of its own first.
    const auto lines = split(trim(ran->output.bytes), '\n');
    if (lines.empty() || trim(lines.back()).empty()) return std::nullopt;
    return std::string(trim(lines.back()));
}

std::optional<Path> find_browser() {
    // The one that the user has named, or none: another would surprise.
    if (const auto named = non_blank_env("TIDEWELL_BROWSER")) {
        Path program = to_path(*named);
        if (!program.has_parent_path()) return find_on_path(*named);
        if (is_file(program)) return program;
        return std::nullopt;
    }
    for (const char* name : kBrowserNames) {
        if (auto found = find_on_path(name)) return found;
    }
    return std::nullopt;
}

void claim_browser_windows(ProcessId /*browser*/) {}

}  // namespace tw::platform

#include "platform/process.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <climits>
#include <csignal>
#include <future>
#include <mutex>
#include <thread>

#include "platform/command.h"
#include "platform/posix/spawn.h"

namespace tw::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

/// Something that happens once, and that `poll` can wait for.
class Latch {
public:
    static Result<Latch> create() {
        Latch latch;
        latch.fd_ = Descriptor(eventfd(0, EFD_CLOEXEC));
        if (!latch.fd_) return fail_errno();
        return latch;
    }

    void set() const { eventfd_write(fd_.get(), 1); }
    [[nodiscard]] pollfd watch() const { return {fd_.get(), POLLIN, 0}; }

private:
    Descriptor fd_;
};

template <std::size_t N>
bool await_any(std::array<pollfd, N>& watched, int timeout_ms = -1) {
    return uninterrupted([&] { return poll(watched.data(), N, timeout_ms); }) > 0;
}

class PosixProcess final : public Process {
public:
    enum class Ending { Child, Group, Keeper };

    PosixProcess(Spawned child, Ending ending, ProcessObserver observer, Latch ended, Latch abandoned)
        : child_(std::move(child)),
          ending_(ending),
          observer_(std::move(observer)),
          ended_(std::move(ended)),
          abandoned_(std::move(abandoned)),
          waiter_([this] { await_end(); }),
          reader_([this] { supervise(); }) {}

    ~PosixProcess() override {
        PosixProcess::kill();
        abandoned_.set();
    }

    [[nodiscard]] ProcessId id() const override { return static_cast<ProcessId>(child_.pid); }

    Result<void> write(std::string_view bytes) override {
        const std::lock_guard lock(input_mutex_);
        if (!child_.input) return fail_errno(EPIPE);
        while (!bytes.empty()) {
            std::array watched{pollfd{child_.input.get(), POLLOUT, 0}, ended_.watch()};
            if (!await_any(watched) || watched[1].revents != 0) return fail_errno(EPIPE);
            const auto written = uninterrupted([&] { return ::write(child_.input.get(), bytes.data(), bytes.size()); });
            if (written < 0 && errno != EAGAIN) return fail_errno();
            if (written > 0) bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return {};
    }

    void close_input() override {
        const std::lock_guard lock(input_mutex_);
        child_.input.close();
    }

    int wait() override { return std::shared_future(exit_code_).get(); }

    std::optional<int> wait_for(Duration limit) override {
        // The wait adds the limit to a nanosecond clock, which a saturated value would overflow.
        limit = std::min<Duration>(limit, std::chrono::years(100));
        if (std::shared_future(exit_code_).wait_for(limit) != std::future_status::ready) return std::nullopt;
        return wait();
    }

    bool wait_for_end(Duration limit) override {
        std::array watched{ended_.watch()};
        const auto timeout_ms = std::clamp<Duration::rep>(limit.count(), 0, INT_MAX);
        return await_any(watched, static_cast<int>(timeout_ms));
    }

    void kill() override {
        const std::lock_guard lock(reap_mutex_);
        if (reaped_) return;
        // A keeper ends the program, and then all that the program started.
        if (ending_ == Ending::Keeper) {
            ::kill(child_.pid, SIGTERM);
        } else {
            ::kill(ending_ == Ending::Group ? -child_.pid : child_.pid, SIGKILL);
        }
    }

private:
    /// Leaves the child unreaped: its id, and its group's, then stay ours to signal while the output drains.
    void await_end() const {
        siginfo_t info{};
        uninterrupted([&] { return waitid(P_PID, static_cast<id_t>(child_.pid), &info, WEXITED | WNOWAIT); });
        ended_.set();
        if (!observer_.on_child_end) return;
        ChildEnd end;
        if (info.si_code == CLD_EXITED) end.code = info.si_status;
        if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) end.signal = info.si_status;
        observer_.on_child_end(end);
    }

    void supervise() {
        while (read_some(ended_, -1)) {
        }
        // All that the child itself wrote is in the pipes by now, and must not depend on the time limit.
        read_pending(child_.output, Stream::Output);
        read_pending(child_.errors, Stream::Errors);
        drain_descendants();

        const int exit_code = reap_once();
        close_input();
        if (observer_.on_exit) observer_.on_exit(exit_code);
        exit_promise_.set_value(exit_code);
    }

    void drain_descendants() {
        const auto start = SteadyClock::now();
        while (child_.output || child_.errors) {
            const auto left = observer_.drain_limit - std::chrono::floor<Duration>(SteadyClock::now() - start);
            const auto timeout_ms = static_cast<int>(std::min<Duration::rep>(left.count(), INT_MAX));
            if (timeout_ms <= 0 || !read_some(abandoned_, timeout_ms)) break;
        }
        child_.output.close();
        child_.errors.close();
    }

    /// Waits for output and passes it on. False once `until` is set or the time is up.
    bool read_some(const Latch& until, int timeout_ms) {
        std::array watched{
            pollfd{child_.output.get(), POLLIN, 0}, pollfd{child_.errors.get(), POLLIN, 0}, until.watch()};
        if (!await_any(watched, timeout_ms)) return timeout_ms < 0;
        if (watched[0].revents != 0) read_once(child_.output, Stream::Output);
        if (watched[1].revents != 0) read_once(child_.errors, Stream::Errors);
        return watched[2].revents == 0;
    }

    void read_pending(Descriptor& pipe, Stream stream) {
        int pending = 0;
        if (pipe) ioctl(pipe.get(), FIONREAD, &pending);
        for (ssize_t left = pending; left > 0;) {
            const auto count = read_once(pipe, stream);
            if (count <= 0) break;
            left -= count;
        }
    }

    /// Closes the pipe at its end or at a lasting error.
    ssize_t read_once(Descriptor& pipe, Stream stream) const {
        std::array<char, 64 * 1024> buffer;
        const auto count = uninterrupted([&] { return read(pipe.get(), buffer.data(), buffer.size()); });
        if (count < 0 && errno != EAGAIN && observer_.on_read_error) {
            observer_.on_read_error(stream, fail_errno().value().text);
        }
        if (count == 0 || (count < 0 && errno != EAGAIN)) pipe.close();
        if (count > 0 && observer_.on_output) {
            observer_.on_output(stream, {buffer.data(), static_cast<std::size_t>(count)});
        }
        return count;
    }

    int reap_once() {
        const std::lock_guard lock(reap_mutex_);
        reaped_ = true;
        return reap(child_.pid);
    }

    Spawned child_;
    const Ending ending_;
    const ProcessObserver observer_;
    const Latch ended_;
    const Latch abandoned_;

    std::mutex input_mutex_;
    std::mutex reap_mutex_;
    bool reaped_ = false;
    std::promise<int> exit_promise_;
    const std::shared_future<int> exit_code_ = exit_promise_.get_future();

    // Last, so that they start after everything above and are joined before it goes.
    std::jthread waiter_;
    std::jthread reader_;
};

}  // namespace

Result<std::unique_ptr<Process>> Process::start(const Command& command, ProcessObserver observer) {
    // Writing to a child that has closed its input must be an error, not the end of this process.
    if (command.input == Stdio::Pipe) std::signal(SIGPIPE, SIG_IGN);
    TW_TRY(auto ended, Latch::create());
    TW_TRY(auto abandoned, Latch::create());
    TW_TRY(auto child, spawn(command, command.kill_descendants));
    using Ending = PosixProcess::Ending;
    const auto ending = command.contain_descendants ? Ending::Keeper
                        : command.kill_descendants  ? Ending::Group
                                                    : Ending::Child;
    return std::make_unique<PosixProcess>(
        std::move(child), ending, std::move(observer), std::move(ended), std::move(abandoned));
}

Result<ProcessId> start_detached(const Command& command, std::function<void(int exit_code)> on_exit) {
    TW_TRY(const auto child, spawn(without_pipes(command), /*own_session=*/true));
    // Should this process end first, the system takes over the reaping.
    std::thread([pid = child.pid, on_exit = std::move(on_exit)] {
        const int exit_code = reap(pid);
        if (on_exit) on_exit(exit_code);
    }).detach();
    return static_cast<ProcessId>(child.pid);
}

}  // namespace tw::platform

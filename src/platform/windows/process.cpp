#include "platform/process.h"

#include <algorithm>
#include <array>
#include <future>
#include <mutex>
#include <thread>

#include "platform/command.h"
#include "platform/windows/spawn.h"

namespace tw::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr DWORD kChunkSize = 64 * 1024;

/// Keeps one read under way on a pipe, until the pipe ends.
class PipeReader {
public:
    PipeReader(Handle pipe, Handle event) : pipe_(std::move(pipe)), event_(std::move(event)) {}
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    [[nodiscard]] bool is_open() const { return static_cast<bool>(pipe_); }

    /// Set while `take` would not wait; never once the pipe is closed.
    [[nodiscard]] HANDLE ready() const { return event_.get(); }

    /// No less than what has arrived and has not been taken.
    [[nodiscard]] std::size_t backlog() const {
        DWORD queued = 0;
        if (pipe_) PeekNamedPipe(pipe_.get(), nullptr, 0, nullptr, &queued, nullptr);
        return buffer_.size() + queued;
    }

    void request() {
        request_ = {.hEvent = event_.get()};
        const bool under_way = pipe_ && (ReadFile(pipe_.get(), buffer_.data(), kChunkSize, nullptr, &request_) ||
                                         GetLastError() == ERROR_IO_PENDING);
        if (under_way) return;
        pipe_.close();
        ResetEvent(event_.get());
    }

    /// What the read brought. It is valid until the next `request`.
    std::string_view take() {
        DWORD count = 0;
        if (!GetOverlappedResult(pipe_.get(), &request_, &count, TRUE)) pipe_.close();
        return {buffer_.data(), count};
    }

    void close() {
        if (!pipe_) return;
        // The buffer is the system's until the read has really ended.
        CancelIoEx(pipe_.get(), &request_);
        take();
        pipe_.close();
    }

private:
    Handle pipe_;
    Handle event_;
    OVERLAPPED request_{};
    std::vector<char> buffer_ = std::vector<char>(kChunkSize);
};

struct Events {
    Handle written;
    Handle output;
    Handle errors;
    Handle abandoned;
};

class WindowsProcess final : public Process {
public:
    WindowsProcess(Spawned child, Events events, ProcessObserver observer)
        : process_(std::move(child.process)),
          job_(std::move(child.job)),
          input_(std::move(child.input)),
          written_(std::move(events.written)),
          abandoned_(std::move(events.abandoned)),
          output_(std::move(child.output), std::move(events.output)),
          errors_(std::move(child.errors), std::move(events.errors)),
          observer_(std::move(observer)),
          reader_([this] { supervise(); }) {}

    ~WindowsProcess() override {
        WindowsProcess::kill();
        SetEvent(abandoned_.get());
    }

    [[nodiscard]] ProcessId id() const override { return GetProcessId(process_.get()); }

    Result<void> write(std::string_view bytes) override {
        const std::lock_guard lock(input_mutex_);
        if (!input_) return fail_win32(ERROR_BROKEN_PIPE);
        while (!bytes.empty()) {
            TW_TRY(const auto written, write_some(bytes.substr(0, kChunkSize)));
            bytes.remove_prefix(written);
        }
        return {};
    }

    void close_input() override {
        const std::lock_guard lock(input_mutex_);
        input_.close();
    }

    int wait() override { return std::shared_future(exit_code_).get(); }

    std::optional<int> wait_for(Duration limit) override {
        // The thread library counts in 32-bit milliseconds.
        limit = std::min(limit, Duration(INT32_MAX));
        if (std::shared_future(exit_code_).wait_for(limit) != std::future_status::ready) return std::nullopt;
        return wait();
    }

    bool wait_for_end(Duration limit) override {
        const auto timeout_ms = static_cast<DWORD>(std::clamp<Duration::rep>(limit.count(), 0, INT32_MAX));
        return WaitForSingleObject(process_.get(), timeout_ms) == WAIT_OBJECT_0;
    }

    void kill() override {
        if (finished_) return;  // What a finished child left running was meant to stay.
        if (job_) TerminateJobObject(job_.get(), kKilledExitCode);
        TerminateProcess(process_.get(), kKilledExitCode);
    }

private:
    Result<DWORD> write_some(std::string_view bytes) {
        OVERLAPPED request{.hEvent = written_.get()};
        if (!WriteFile(input_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &request)) {
            if (GetLastError() != ERROR_IO_PENDING) return fail_win32();
            // A descendant may keep the pipe open after the child's end, and never read it.
            const std::array watched{written_.get(), process_.get()};
            if (WaitForMultipleObjects(watched.size(), watched.data(), FALSE, INFINITE) != WAIT_OBJECT_0) {
                CancelIoEx(input_.get(), &request);
            }
        }
        DWORD written = 0;
        if (!GetOverlappedResult(input_.get(), &request, &written, TRUE)) return fail_win32(ERROR_BROKEN_PIPE);
        return written;
    }

    void supervise() {
        output_.request();
        errors_.request();
        while (read_some(process_, INFINITE)) {
        }
        // What a child that ended by itself left running was meant to stay, also once this process ends. After a kill
        // nothing is left.
        if (job_) std::ignore = set_job_limits(job_, 0);
        DWORD exit_code = 0;
        GetExitCodeProcess(process_.get(), &exit_code);
        if (observer_.on_child_end) observer_.on_child_end({.code = static_cast<int>(exit_code)});

        // All that the child itself wrote is in the pipes by now, and must not depend on the time limit.
        read_backlog(output_, Stream::Output);
        read_backlog(errors_, Stream::Errors);
        drain_descendants();

        finished_ = true;
        close_input();
        if (observer_.on_exit) observer_.on_exit(static_cast<int>(exit_code));
        exit_promise_.set_value(static_cast<int>(exit_code));
    }

    void drain_descendants() {
        const auto start = SteadyClock::now();
        while (output_.is_open() || errors_.is_open()) {
            const auto left = observer_.drain_limit - std::chrono::floor<Duration>(SteadyClock::now() - start);
            const auto timeout_ms = static_cast<DWORD>(std::clamp<Duration::rep>(left.count(), 0, INT32_MAX));
            if (timeout_ms == 0 || !read_some(abandoned_, timeout_ms)) break;
        }
        output_.close();
        errors_.close();
    }

    /// Waits for output and passes it on. False once `until` is signalled or the time is up.
    bool read_some(const Handle& until, DWORD timeout_ms) {
        const std::array watched{until.get(), output_.ready(), errors_.ready()};
        const DWORD woken_by = WaitForMultipleObjects(watched.size(), watched.data(), FALSE, timeout_ms);
        if (is_signalled(output_.ready())) pass_on(output_, Stream::Output);
        if (is_signalled(errors_.ready())) pass_on(errors_, Stream::Errors);
        return woken_by > WAIT_OBJECT_0 && woken_by < WAIT_OBJECT_0 + watched.size();
    }

    void read_backlog(PipeReader& pipe, Stream stream) const {
        const auto backlog = pipe.backlog();
        for (std::size_t passed = 0; passed < backlog && is_signalled(pipe.ready());) {
            passed += pass_on(pipe, stream);
        }
    }

    std::size_t pass_on(PipeReader& pipe, Stream stream) const {
        const auto bytes = pipe.take();
        if (!bytes.empty() && observer_.on_output) observer_.on_output(stream, bytes);
        pipe.request();
        return bytes.size();
    }

    const Handle process_;
    const Handle job_;
    Handle input_;
    const Handle written_;
    const Handle abandoned_;
    PipeReader output_;
    PipeReader errors_;
    const ProcessObserver observer_;

    std::mutex input_mutex_;
    std::atomic<bool> finished_ = false;
    std::promise<int> exit_promise_;
    const std::shared_future<int> exit_code_ = exit_promise_.get_future();

    // Last, so that it starts after everything above and is joined before it goes.
    std::jthread reader_;
};

}  // namespace

Result<std::unique_ptr<Process>> Process::start(const Command& command, ProcessObserver observer) {
    Events events;
    for (Handle* event : {&events.written, &events.output, &events.errors, &events.abandoned}) {
        TW_TRY(*event, create_event());
    }
    TW_TRY(auto child, spawn(command, /*detached=*/false));
    return std::make_unique<WindowsProcess>(std::move(child), std::move(events), std::move(observer));
}

Result<ProcessId> start_detached(const Command& command, std::function<void(int exit_code)> on_exit) {
    TW_TRY(auto child, spawn(without_pipes(command), /*detached=*/true));
    const ProcessId id = GetProcessId(child.process.get());
    if (on_exit) {
        std::thread([process = std::move(child.process), on_exit = std::move(on_exit)] {
            WaitForSingleObject(process.get(), INFINITE);
            DWORD exit_code = 0;
            GetExitCodeProcess(process.get(), &exit_code);
            on_exit(static_cast<int>(exit_code));
        }).detach();
    }
    return id;
}

}  // namespace tw::platform

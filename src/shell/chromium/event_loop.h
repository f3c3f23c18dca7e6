#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tw::shell::chromium {

/// The window's thread: work posted from any thread, done there in the order of posting.
class EventLoop {
    struct Queue {
        std::mutex mutex;
        std::condition_variable posted;
        std::deque<std::function<void()>> work;
        bool quitting = false;
    };

public:
    /// May be copied to any thread, and may outlive the loop: its work is then dropped.
    class Sender {
    public:
        void post(std::function<void()> work) const;

    private:
        friend EventLoop;
        explicit Sender(std::weak_ptr<Queue> queue) : queue_(std::move(queue)) {}

        std::weak_ptr<Queue> queue_;
    };

    [[nodiscard]] Sender sender() const { return Sender(queue_); }
    void post(std::function<void()> work) const { sender().post(std::move(work)); }

    /// Does the work that is posted until `quit`; work that is posted later waits for the next `run`.
    void run();
    /// Does the work that is posted until `done`, asked after each piece, holds, or until `limit` has passed, and gives
    /// whether it held. A `quit` meanwhile is kept for `run`.
    bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit);
    void quit();

private:
    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

}  // namespace tw::shell::chromium

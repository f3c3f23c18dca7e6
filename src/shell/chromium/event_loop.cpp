/*
 * Hands work from other threads to the one that runs the loop, through a queue under one mutex.
 * Both ways of running take one piece at a time and release the mutex before doing it, so work can
 * itself post more or quit.
 */
#include "shell/chromium/event_loop.h"

namespace tw::shell::chromium {

void EventLoop::Sender::post(std::function<void()> work) const {
    const auto queue = queue_.lock();
    if (!queue) return;
    const std::scoped_lock lock(queue->mutex);
    queue->work.push_back(std::move(work));
    queue->posted.notify_one();
}

void EventLoop::run() {
    std::unique_lock lock(queue_->mutex);
    while (true) {
        queue_->posted.wait(lock, [&] { return queue_->quitting || !queue_->work.empty(); });
        // Looked at before the work, so what is still queued stays for the next run.
        if (queue_->quitting) break;
        auto work = std::move(queue_->work.front());
        queue_->work.pop_front();
        lock.unlock();
        work();
        lock.lock();
    }
    queue_->quitting = false;
}

bool EventLoop::run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        std::function<void()> work;
        {
            std::unique_lock lock(queue_->mutex);
            // The limit bounds the wait, not the work: a piece already queued is taken even after
            // the deadline.
            if (!queue_->posted.wait_until(lock, deadline, [&] { return !queue_->work.empty(); })) return false;
            work = std::move(queue_->work.front());
            queue_->work.pop_front();
        }
        work();
    }
    return true;
}

void EventLoop::quit() {
    const std::scoped_lock lock(queue_->mutex);
    queue_->quitting = true;
    queue_->posted.notify_one();
}

}  // namespace tw::shell::chromium

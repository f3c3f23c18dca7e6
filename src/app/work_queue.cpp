/*
 * Runs posted jobs on threads added on demand; one mutex guards the queue, the thread list and the
 * count of unfinished jobs, which includes those running.
 */
#include "app/work_queue.h"

#include <algorithm>
#include <utility>

namespace tw::app {

void WorkQueue::post(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(job));
        if (threads_.size() < std::min(++unfinished_, max_threads_)) {
            threads_.emplace_back([this](const std::stop_token& stop) { work(stop); });
        }
    }
    job_posted_.notify_one();
}

bool WorkQueue::wait_until_idle(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return became_idle_.wait_until(lock, deadline, [this] { return unfinished_ == 0; });
}

void WorkQueue::work(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    // After a stop request the wait still returns true while jobs remain, so destruction drains
    // the queue.
    while (job_posted_.wait(lock, stop, [this] { return !waiting_.empty(); })) {
        auto job = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        // Destroys the job and its captures before the lock is retaken and the job counts as
        // finished.
        std::exchange(job, nullptr)();
        lock.lock();
        if (--unfinished_ == 0) became_idle_.notify_all();
    }
}

}  // namespace tw::app

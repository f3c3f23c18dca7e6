#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tw::app {

/// Starts jobs in the order given, on threads that are created as they are needed and sleep when idle. With one thread,
/// each job ends before the next begins. Destruction waits for every job.
class WorkQueue {
public:
    explicit WorkQueue(std::size_t max_threads) : max_threads_(max_threads) {}

    void post(std::function<void()> job);

    /// False when some job is still unfinished at `deadline`.
    bool wait_until_idle(std::chrono::steady_clock::time_point deadline);

private:
    void work(const std::stop_token& stop);

    const std::size_t max_threads_;
    std::mutex mutex_;
    std::condition_variable_any job_posted_;
    std::condition_variable became_idle_;
    std::deque<std::function<void()>> waiting_;
    std::size_t unfinished_ = 0;
    std::vector<std::jthread> threads_;
};

}  // namespace tw::app

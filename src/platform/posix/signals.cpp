#include "platform/signals.h"

#include <semaphore.h>

#include <array>
#include <csignal>
#include <thread>

#include "platform/posix/descriptor.h"

namespace tw::platform {
namespace {

constexpr std::array kSignals = {SIGINT, SIGTERM, SIGHUP};

// A signal handler can reach only a global, and posting to a semaphore is one of the few things it may do.
sem_t requests;

void post_request(int /*signal*/) {
    const int saved = errno;
    sem_post(&requests);
    errno = saved;
}

class PosixWatch final : public TerminationWatch {
public:
    explicit PosixWatch(std::function<void()> on_request)
        : thread_([on_request = std::move(on_request)](const std::stop_token& stop) {
              while (uninterrupted([] { return sem_wait(&requests); }) == 0 && !stop.stop_requested()) {
                  on_request();
              }
          }) {
        struct sigaction action{};
        action.sa_handler = post_request;
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            sigaction(kSignals[i], &action, &previous_[i]);
        }
    }

    ~PosixWatch() override {
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            sigaction(kSignals[i], &previous_[i], nullptr);
        }
        thread_.request_stop();
        sem_post(&requests);
    }

private:
    std::array<struct sigaction, kSignals.size()> previous_{};
    std::jthread thread_;
};

}  // namespace

Result<std::unique_ptr<TerminationWatch>> TerminationWatch::start(std::function<void()> on_request) {
    if (sem_init(&requests, 0, 0) != 0) return fail_errno();
    return std::make_unique<PosixWatch>(std::move(on_request));
}

}  // namespace tw::platform

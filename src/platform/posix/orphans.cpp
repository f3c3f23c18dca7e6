#include "platform/orphans.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <csignal>
#include <thread>
#include <vector>

#include "platform/posix/descriptor.h"
#include "platform/process_table.h"

namespace tw::platform {
namespace {

using namespace std::chrono_literals;

/// Gives up on a descendant that no kill ends, such as one that waits on a device that does not answer.
constexpr int kLongestSweep = 2000;
constexpr auto kPauseBetweenSweeps = 5ms;

/// Only children: a child's id stays its own until it is reaped, so that a kill never reaches a stranger.
std::vector<ProcessId> living_children() {
    std::vector<ProcessId> children;
    for (const auto& program : running_programs().value_or(std::vector<RunningProgram>())) {
        if (program.parent == process_id()) children.push_back(program.id);
    }
    return children;
}

void reap_ended_children() {
    int status = 0;
    while (uninterrupted([&] { return waitpid(-1, &status, WNOHANG); }) > 0) {
    }
}

}  // namespace

Result<void> adopt_orphans() {
    if (prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) return fail_errno();
    return {};
}

void end_descendants() {
    // Each round ends the children; those that they had started become this process's children, for the next round.
    for (int round = 0; round < kLongestSweep; ++round) {
        const auto children = living_children();
        if (children.empty()) break;
        for (const auto id : children) {
            ::kill(static_cast<pid_t>(id), SIGKILL);
        }
        std::this_thread::sleep_for(kPauseBetweenSweeps);
        reap_ended_children();
    }
    reap_ended_children();
}

}  // namespace tw::platform

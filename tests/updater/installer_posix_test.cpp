/*
 * Checks that wait_for_end() returns true once none of the given processes runs any more, and
 * false when the limit passes first. A process is known by its id together with its start time,
 * because systems reuse ids.
 */
#include <algorithm>

#include "platform/process.h"
#include "platform/process_table.h"
#include "support/results.h"
#include "updater/installer.h"

namespace tw::updater {
namespace {

using namespace std::chrono_literals;
using test::must;

std::unique_ptr<platform::Process> sleeper() {
    return must(platform::Process::start({.program = "sleep", .args = {"60"}}));
}

TEST(InstallStep, WaitsForEachProcessOfTidewellsTreeUntilItHasEndedOrTheLimitHasPassed) {
    const auto alive = sleeper();
    const auto tree = must(platform::own_process_tree());
    const auto listed = [&](platform::ProcessId id) {
        return std::ranges::find(tree, id, &platform::ProcessStart::id) != tree.end();
    };
    EXPECT_TRUE(listed(platform::process_id()));
    ASSERT_TRUE(listed(alive->id()));
    const platform::ProcessStart living{alive->id(), *platform::process_start_time(alive->id())};

    const auto gone = sleeper();
    // The start time has to be read before the kill, since a process that has ended can no longer
    // be asked for it.
    const platform::ProcessStart ended{gone->id(), *platform::process_start_time(gone->id())};
    gone->kill();
    gone->wait();
    // Another process that has been given the id since.
    const platform::ProcessStart reused{living.id, living.start_time + 1};

    const StepLimits patient{.wait_for_exit = 30s, .poll = 10ms};
    EXPECT_TRUE(wait_for_end({ended, reused}, patient));
    // The living sleeper runs for 60 seconds, so the 50 ms pass first.
    EXPECT_FALSE(wait_for_end({ended, living}, {.wait_for_exit = 50ms, .poll = 10ms}));
    alive->kill();
    alive->wait();
    EXPECT_TRUE(wait_for_end({living, ended}, patient));
}

}  // namespace
}  // namespace tw::updater

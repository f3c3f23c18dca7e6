#include <algorithm>
#include <csignal>
#include <future>

#include "base/text.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/process_table.h"
#include "platform/signals.h"
#include "support/fake_server.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::platform {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::must;

Command shell(std::string script) {
    return {.program = "sh", .args = {"-c", std::move(script)}};
}

bool is_running(ProcessId id) {
    return std::ranges::count(must(running_programs()), id, &RunningProgram::id) != 0;
}

ProcessId printed_id(std::string_view output) {
    return parse_integer<ProcessId>(trim(output)).value();
}

TEST(PosixProcess, GetsItsArgumentsFolderAndTheCurrentEnvironment) {
    const test::TempHome home;
    set_env("TW_SET_LATER", "later");
    set_env("TW_REMOVED", "secret");
    const auto result =
        must(run({.program = "sh",
                  .args = {"-c", R"(echo "$0|$TW_SET_LATER|$TW_REMOVED|$TW_OWN"; pwd >&2; exit 3)", "a $b"},
                  .working_dir = home.path(),
                  .env = {{"TW_REMOVED", std::nullopt}, {"TW_OWN", "own"}}}));
    EXPECT_EQ(result.output.bytes, "a $b|later||own\n");
    EXPECT_EQ(trim(result.errors.bytes), to_text(must(canonical_path(home.path()))));
    EXPECT_EQ(result.exit_code, 3);
}

TEST(PosixProcess, FailuresAreToldApart) {
    EXPECT_EQ(test::error_of(run({.program = "no-such-program"})), "No such file or directory (os error 2)");
    EXPECT_FALSE(run({.program = "true", .args = {std::string("a\0b", 3)}}));
    EXPECT_EQ(must(run(shell("kill -TERM $$"))).exit_code, 128 + SIGTERM);
}

TEST(PosixProcess, LargeInputAndOutputDoNotDeadlock) {
    const std::string input(5'000'000, 'x');
    const auto echoed = must(run({.program = "cat"}, {.input = input, .output_cap = 4'000'000}));
    EXPECT_EQ(echoed.output.bytes.size(), 4'000'000);
    EXPECT_TRUE(echoed.output.cut);
    EXPECT_EQ(must(run({.program = "true"}, {.input = input})).exit_code, 0);
}

TEST(PosixProcess, ATimeLimitEndsTheDescendantsAndKeepsTheOutput) {
    auto command = shell("sleep 100 & echo $!; wait");
    command.kill_descendants = true;
    const auto result = must(run(command, {.time_limit = 1s}));
    EXPECT_TRUE(result.timed_out);
    EXPECT_TRUE(eventually([&] { return !is_running(printed_id(result.output.bytes)); }));
}

TEST(PosixProcess, AGrandchildHoldingThePipesDoesNotHoldUpTheEnd) {
    const auto result = must(run(shell("sleep 1000 & echo $!"), {.time_limit = 100ms}));
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(result.timed_out);
    must(kill_process_tree(printed_id(result.output.bytes)));
}

TEST(PosixProcess, AKillReleasesABlockedWrite) {
    const auto process = must(Process::start({.program = "sleep", .args = {"1000"}, .input = Stdio::Pipe}));
    auto written = std::async(std::launch::async, [&] { return process->write(std::string(1'000'000, 'x')); });
    EXPECT_EQ(process->wait_for(20ms), std::nullopt);
    process->kill();
    EXPECT_FALSE(written.get());
    EXPECT_EQ(process->wait(), 128 + SIGKILL);
}

TEST(PosixProcess, AStartTimeIsKnownOnlyWhileTheProcessLives) {
    const auto process = must(Process::start({.program = "sleep", .args = {"1000"}}));
    const auto started = process_start_time(process->id());
    ASSERT_TRUE(started);
    EXPECT_EQ(process_start_time(process->id()), started);
    EXPECT_NE(process_start_time(process_id()), started);
    process->kill();
    process->wait();
    EXPECT_EQ(process_start_time(process->id()), std::nullopt);
}

TEST(PosixProcess, ADetachedChildLeavesNoZombie) {
    const auto id = must(start_detached({.program = "true"}));
    EXPECT_TRUE(eventually([&] { return !path_exists(fmt::format("/proc/{}", id)); }));
}

TEST(PosixPorts, AListenerIsFoundByItsExactPort) {
    std::optional<test::FakeServer> server(std::in_place);
    const auto port = server->port();
    const auto child = must(Process::start({.program = "sleep", .args = {"1000"}}));
    EXPECT_TRUE(probe_loopback_port(port, 5s));
    EXPECT_THAT(must(listeners_on_port(port)), testing::ElementsAre(process_id()));

    server.reset();
    EXPECT_FALSE(probe_loopback_port(port, 5s));
    EXPECT_THAT(must(listeners_on_port(port)), testing::IsEmpty());
}

TEST(PosixSignals, ARequestToEndReachesTheWatch) {
    std::promise<void> requested;
    const auto watch = must(TerminationWatch::start([&] { requested.set_value(); }));
    std::raise(SIGTERM);
    EXPECT_EQ(requested.get_future().wait_for(30s), std::future_status::ready);
}

}  // namespace
}  // namespace tw::platform

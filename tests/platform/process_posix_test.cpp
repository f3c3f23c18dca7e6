/*
 * Runs real commands and checks how they start, pass their data and end, and what becomes of their
 * descendants. Many scripts print the ids of the processes that they put in the background; the
 * tests read these ids and look them up in the process table, polling with eventually because a
 * kill takes effect a little later. Where a descendant is meant to survive, the test kills it
 * itself. The last tests look at a port's listener and at a termination signal sent to the test
 * process.
 */
#include <algorithm>
#include <csignal>
#include <future>

#include "base/guarded.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/ports.h"
#include "platform/posix/keeper.h"
#include "platform/posix/spawn.h"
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

// Takes a fresh list at each call, which is what lets eventually poll it.
bool is_running(ProcessId id) {
    return std::ranges::count(must(running_programs()), id, &RunningProgram::id) != 0;
}

ProcessId printed_id(std::string_view output) {
    return parse_integer<ProcessId>(trim(output)).value();
}

TEST(PosixProcess, GetsItsArgumentsFolderAndTheCurrentEnvironment) {
    const test::TempHome home;
    // Set in the running test process, so the child sees them only if the environment is read when
    // it starts.
    set_env("TW_SET_LATER", "later");
    set_env("TW_REMOVED", "secret");
    // With sh -c, the word after the script becomes $0: "a $b" must arrive unexpanded. The removed
    // variable leaves the empty field in "later||own".
    const auto result =
        must(run({.program = "sh",
                  .args = {"-c", R"(echo "$0|$TW_SET_LATER|$TW_REMOVED|$TW_OWN"; pwd >&2; exit 3)", "a $b"},
                  .working_dir = home.path(),
                  .env = {{"TW_REMOVED", std::nullopt}, {"TW_OWN", "own"}}}));
    EXPECT_EQ(result.output.bytes, "a $b|later||own\n");
    // The expected path is made canonical in case the temporary folder is reached through a
    // symbolic link.
    EXPECT_EQ(trim(result.errors.bytes), to_text(must(canonical_path(home.path()))));
    EXPECT_EQ(result.exit_code, 3);
}

TEST(PosixProcess, FailuresAreToldApart) {
    EXPECT_EQ(test::error_of(run({.program = "no-such-program"})), "No such file or directory (os error 2)");
    // A C string would end at the NUL and pass just "a", so the start has to fail instead.
    EXPECT_FALSE(run({.program = "true", .args = {std::string("a\0b", 3)}}));
    // An end by a signal is reported as a shell does it, as 128 plus the number: 143 for SIGTERM,
    // which is 15.
    EXPECT_EQ(must(run(shell("kill -TERM $$"))).exit_code, 128 + SIGTERM);
}

TEST(PosixProcess, LargeInputAndOutputDoNotDeadlock) {
    // Far more than a pipe holds: cat stops reading once its output pipe is full, so input and
    // output have to be served at the same time.
    const std::string input(5'000'000, 'x');
    const auto echoed = must(run({.program = "cat"}, {.input = input, .output_cap = 4'000'000}));
    EXPECT_EQ(echoed.output.bytes.size(), 4'000'000);
    EXPECT_TRUE(echoed.output.cut);
    // This child ends without reading, so the write breaks off midway, which must not fail the
    // run.
    EXPECT_EQ(must(run({.program = "true"}, {.input = input})).exit_code, 0);
}

TEST(PosixProcess, ATimeLimitEndsTheDescendantsAndKeepsTheOutput) {
    // The shell waits for its sleep and so runs into the limit, but has printed the id before
    // that.
    auto command = shell("sleep 100 & echo $!; wait");
    command.kill_descendants = true;
    const auto result = must(run(command, {.time_limit = 1s}));
    EXPECT_TRUE(result.timed_out);
    EXPECT_TRUE(eventually([&] { return !is_running(printed_id(result.output.bytes)); }));
}

// setsid gives each sleep a session and group of its own, out of reach of a signal to the shell's
// group. The loop in the script waits until field 6 of /proc/<pid>/stat, the session id, equals
// the process's own id. Without it the kill could come before the sleeps had left, and the test
// would prove nothing.
TEST(PosixProcess, AKeptChildsDescendantsEndWithItOrWithAKillAlsoWhenTheyLeftItsGroupOrSession) {
    // Prints two ids: one of a process that leads a session of its own, and one whose parent has ended as well.
    const std::string escapes =
        R"(setsid sleep 331 & a=$!; b=$(sh -c 'setsid sleep 332 >/dev/null 2>&1 & echo $!'); )"
        R"sh(for p in $a $b; do until [ "$(cut -d' ' -f6 /proc/$p/stat)" = $p ]; do :; done; done; echo $a $b; )sh";
    // Jobs may outlive the shell in just one of the four cases, {false, true}: it ends by itself
    // and leave_jobs is set. A kill takes them along even with leave_jobs.
    const struct {
        bool killed;
        bool leave_jobs;
    } cases[] = {{false, false}, {true, false}, {true, true}, {false, true}};
    for (const auto [killed, leave_jobs] : cases) {
        auto command = shell(escapes + (killed ? "sleep 100" : "exit 4"));
        command.contain_descendants = true;
        command.leave_jobs = leave_jobs;
        std::string output;
        std::promise<std::string> printed;
        // The line may come in pieces, so the promise is kept once its newline is there. A second
        // set_value would throw, hence scripts that print a single line.
        const auto on_output = [&](Stream stream, std::string_view bytes) {
            if (stream != Stream::Output) return;
            output += bytes;
            if (output.ends_with('\n')) printed.set_value(output);
        };
        const auto process = must(Process::start(command, {.on_output = on_output}));
        const auto line = printed.get_future().get();
        const auto ids = split(trim(line), ' ');
        if (killed) process->kill();
        // 137 is 128 + 9, the end by SIGKILL.
        EXPECT_EQ(process->wait(), killed ? 137 : 4);
        for (const auto id : ids) {
            const auto job = parse_integer<ProcessId>(id).value();
            if (!killed && leave_jobs) {
                EXPECT_TRUE(is_running(job));
                must(kill_process(job));
                continue;
            }
            EXPECT_TRUE(eventually([&] { return !is_running(job); })) << killed;
        }
    }
}

TEST(PosixProcess, AKeptChildsTreeEndsWithTheProcessThatStartedItWhileItsForegroundCommandIsQuiet) {
    const test::TempHome home;
    const auto ids_file = home / "ids";
    // The file receives two ids, of the background sleep and of the shell itself, which then stays
    // in its foreground sleep and writes nothing. All this is built before the fork, since
    // allocating in the forked child could wait for a lock that another thread held.
    std::vector<std::string> args = {"sh", "-c", "sleep 341 & echo $! $$ > '" + to_text(ids_file) + "'; sleep 342"};
    auto argv = must(null_terminated(args));
    std::vector<std::string> variables = {"PATH=/usr/bin:/bin"};
    auto envp = must(null_terminated(variables));
    const KeptProgram kept{.program = "/bin/sh", .argv = argv.data(), .envp = envp.data()};
    {
        must(remove_file(ids_file));
        // Only system calls after the fork: the starter is forked from a process with threads.
        const pid_t starter = fork();
        if (starter == 0) {
            // The starter keeps the keeper and idles until it is killed; pause returns after a
            // handled signal, hence the loop.
            const auto keeper = start_kept(kept);
            while (keeper)
                pause();
            // Reached when the start failed. _exit skips the exit handlers that the fork copied
            // from the test process.
            _exit(1);
        }
        ASSERT_TRUE(eventually([&] { return split(trim(read_file(ids_file).value_or("")), ' ').size() == 2; }));
        const auto started = must(read_file(ids_file));
        const auto ids = split(trim(started), ' ');
        // SIGKILL leaves the starter no chance to clean up, so the tree has to end without its
        // help.
        kill(starter, SIGKILL);
        reap(starter);
        for (const auto id : ids) {
            EXPECT_TRUE(eventually([&] { return !is_running(parse_integer<ProcessId>(id).value()); }));
        }
    }
}

TEST(PosixProcess, AGrandchildHoldingThePipesDoesNotHoldUpTheEnd) {
    // The shell ends at once, but its sleep has inherited the output pipe: waiting for the end of
    // the output would take 1000 s.
    const auto result = must(run(shell("sleep 1000 & echo $!"), {.time_limit = 100ms}));
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(result.timed_out);
    must(kill_process_tree(printed_id(result.output.bytes)));
}

TEST(PosixProcess, TheChildsOwnEndIsToldAtOnceAndSaysHowItCame) {
    // As a bare number both ends would read 137. ChildEnd keeps them apart: signal 9 without a
    // code, or code 137 without a signal; -1 stands here for the absent one.
    for (const auto& [script, code, signal] : {std::tuple("sleep 1000 & echo $!; kill -KILL $$", -1, SIGKILL),
                                               std::tuple("sleep 1000 & echo $!; exit 137", 137, -1)}) {
        Guarded<std::optional<ChildEnd>> ended;
        Guarded<std::string> output;
        const auto process =
            must(Process::start(shell(script),
                                {.on_output = [&](Stream, std::string_view bytes) { output.lock()->append(bytes); },
                                 .on_child_end = [&](const ChildEnd& end) { ended.exchange(end); },
                                 .drain_limit = 1h}));
        // The sleep still holds the pipe and the drain limit is an hour, so this passes only if
        // the end is told before the output is finished.
        ASSERT_TRUE(eventually([&] { return ended.copy().has_value(); })) << script;
        EXPECT_EQ(ended.copy()->code.value_or(-1), code) << script;
        EXPECT_EQ(ended.copy()->signal.value_or(-1), signal) << script;
        ASSERT_TRUE(eventually([&] { return output.copy().ends_with('\n'); }));
        must(kill_process_tree(printed_id(output.copy())));
    }
}

TEST(PosixProcess, AKillReleasesABlockedWrite) {
    const auto process = must(Process::start({.program = "sleep", .args = {"1000"}, .input = Stdio::Pipe}));
    // sleep does not read its input, so the pipe fills up and the write blocks until the kill.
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
    // The test process started earlier, so an equal time would mean that the id was ignored.
    EXPECT_NE(process_start_time(process_id()), started);
    process->kill();
    process->wait();
    EXPECT_EQ(process_start_time(process->id()), std::nullopt);
}

TEST(PosixProcess, ADetachedChildLeavesNoZombieAndTellsItsEnd) {
    std::promise<int> ended;
    const auto id = must(start_detached({.program = "sh", .args = {"-c", "exit 3"}},
                                        [&](int exit_code) { ended.set_value(exit_code); }));
    auto exit_code = ended.get_future();
    ASSERT_EQ(exit_code.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(exit_code.get(), 3);
    // A zombie keeps its entry in /proc until it is reaped, so a missing entry shows that the
    // child was collected.
    EXPECT_TRUE(eventually([&] { return !path_exists(fmt::format("/proc/{}", id)); }));
}

TEST(PosixPorts, AListenerIsFoundByItsExactPort) {
    std::optional<test::FakeServer> server(std::in_place);
    const auto port = server->port();
    // Started while the server listens: had it inherited the socket, it would be listed as a
    // second listener and keep the port open after the reset.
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
    // Without the watch, the signal's default action would end the test process.
    std::raise(SIGTERM);
    EXPECT_EQ(requested.get_future().wait_for(30s), std::future_status::ready);
}

}  // namespace
}  // namespace tw::platform

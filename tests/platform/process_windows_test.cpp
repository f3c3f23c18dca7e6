/*
 * Starts a helper program, whose first argument picks what it does, and checks arguments,
 * environment, pipes, time limits and how far a kill reaches. Family ties a child to the id of the
 * process that the child has started, so that a test can see what became of the second once the
 * first is gone. Other tests cover detached children and the search for a program on the path.
 */
#include <algorithm>
#include <future>

#include "base/text.h"
#include "platform/process.h"
#include "platform/process_table.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::platform {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::must;

Command child(std::vector<std::string> args) {
    return {.program = must(sibling_program("tw_test_child")), .args = std::move(args)};
}

bool is_running(ProcessId id) {
    return std::ranges::count(must(running_programs()), id, &RunningProgram::id) != 0;
}

/// A running child, and the id of the process that it has started in turn.
struct Family {
    // Returns once the child has printed the id, so the grandchild has been started by then. The
    // callback holds this, so a Family must stay where it was built, and it takes the first piece
    // of output for the whole id.
    explicit Family(const Command& command) {
        const auto on_output = [this](Stream, std::string_view id) {
            announced.set_value(parse_integer<ProcessId>(trim(id)).value());
        };
        process = must(Process::start(command, {.on_output = on_output, .drain_limit = 50ms}));
        grandchild = announced.get_future().get();
    }

    // Declared before process and so destroyed after it, as the process's callback writes to it.
    std::promise<ProcessId> announced;
    std::unique_ptr<Process> process;
    ProcessId grandchild = 0;
};

TEST(WindowsProcess, ArgumentsArriveAsTheyWereGiven) {
    // Each of these can be changed by quoting or expansion: an empty argument, spaces, a lone
    // quote, backslashes before a closing quote, a wildcard, a variable and text beyond ASCII.
    const std::vector<std::string> args = {
        "arguments", "", "a b", R"(")", R"(C:\a b\)", R"(\\")", "*", "%PATH%", "ü日本🌊"};
    EXPECT_EQ(must(run(child(args))).output.bytes, join(args, "|"));
    EXPECT_FALSE(run(child({"arguments", std::string("a\0b", 3)})));
}

TEST(WindowsProcess, GetsTheChangedEnvironmentAndItsWorkingDirectory) {
    const test::TempHome home;
    // The name is set, asked for and removed in three spellings, since Windows ignores case in
    // variable names.
    auto command = child({"surroundings", "tw_word"});
    command.working_dir = home.write("Überall 日本/file", "").parent_path();
    set_env("TW_WORD", "Grüße");
    EXPECT_EQ(must(run(command)).output.bytes, "Grüße|" + to_text(*command.working_dir));
    command.env = {{"Tw_Word", std::nullopt}};
    EXPECT_THAT(must(run(command)).output.bytes, testing::StartsWith("(unset)|"));
}

TEST(WindowsProcess, PassesMoreThanThePipesHoldThroughAllThreeStreamsUnchanged) {
    // 500 times 2003 bytes, about 1 MB. In text mode \x1a would end the input and \r\n would be
    // translated, so equal bytes show that the streams are binary.
    std::string input;
    for (int i = 0; i < 500; ++i)
        input += std::string(2000, 'x') + "\x1a\r\n";
    const auto result = must(run(child({"echo-twice"}), {.input = input}));
    EXPECT_EQ(result.exit_code, 7);
    EXPECT_TRUE(result.output.bytes == input && result.errors.bytes == input);
}

TEST(WindowsProcess, TheTimeLimitHoldsForAChildThatNeverReads) {
    // The input does not fit into the pipe, so the limit has to end a blocked write as well.
    const auto result = must(run(child({"sleep"}), {.input = std::string(1'000'000, 'x'), .time_limit = 200ms}));
    EXPECT_TRUE(result.timed_out);
    EXPECT_EQ(result.exit_code, 1);
}

TEST(WindowsProcess, AKillReachesDescendantsThroughTheJobOrTheProcessTable) {
    auto command = child({"start-sleeper", "and-wait"});
    // Without kill_descendants the grandchild is reached by walking the process table from the
    // child's id; with it, further down, the kill of the child is enough.
    const Family loose(command);
    must(kill_process_tree(loose.process->id()));
    EXPECT_TRUE(eventually([&] { return !is_running(loose.grandchild); }));

    command.kill_descendants = true;
    const Family in_job(command);
    EXPECT_TRUE(is_running(in_job.grandchild));
    in_job.process->kill();
    EXPECT_TRUE(eventually([&] { return !is_running(in_job.grandchild); }));
    // Cleans up if the expectation above failed; an id that has already ended must count as
    // success.
    must(kill_process(in_job.grandchild));
}

TEST(WindowsProcess, NoDescendantBreaksAwayFromTheJob) {
    auto command = child({"start-detached-sleeper"});
    command.kill_descendants = true;
    const Family family(command);
    family.process->kill();
    EXPECT_TRUE(eventually([&] { return !is_running(family.grandchild); }));
    must(kill_process(family.grandchild));
}

TEST(WindowsProcess, ADescendantThatHoldsThePipesDelaysNeitherTheEndNorAWrite) {
    auto command = child({"start-sleeper", "and-leave"});
    command.input = Stdio::Pipe;
    const Family family(command);
    // The child leaves without reading while the grandchild lives on, so the write must fail
    // instead of waiting for a reader.
    EXPECT_FALSE(family.process->write(std::string(1'000'000, 'x')));
    EXPECT_EQ(family.process->wait(), 0);
    EXPECT_TRUE(is_running(family.grandchild));
    must(kill_process(family.grandchild));
}

TEST(WindowsProcess, AChildThatEndedHasNoStartTimeThoughItsHandleKeepsItKnown) {
    const auto process = must(Process::start(child({"sleep"})));
    ASSERT_TRUE(process_start_time(process->id()));
    process->kill();
    process->wait();
    EXPECT_EQ(process_start_time(process->id()), std::nullopt);
}

TEST(WindowsProcess, ADetachedChildIsListedByItsFileName) {
    const test::TempHome home;
    const auto id = must(start_detached(child({"sleep", to_text(home / "started")})));
    EXPECT_TRUE(eventually([&] { return is_file(home / "started"); }));
    const auto programs = must(running_programs());
    const auto entry = std::ranges::find(programs, id, &RunningProgram::id);
    // Killed before the assertions, so that a failure leaves nothing running; entry points into
    // the list taken earlier and stays valid.
    must(kill_process(id));
    ASSERT_NE(entry, programs.end());
    EXPECT_EQ(entry->file_name, "tw_test_child.exe");
}

TEST(WindowsProcess, ADetachedChildTellsItsEnd) {
    std::promise<int> ended;
    must(start_detached(child({"echo-twice"}), [&](int exit_code) { ended.set_value(exit_code); }));
    auto exit_code = ended.get_future();
    ASSERT_EQ(exit_code.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(exit_code.get(), 7);
}

TEST(WindowsProcess, ABareNameIsFoundOnThePathAndNeverInTheWorkingDirectory) {
    // With /S, cmd strips the outermost quotes and runs echo "a b". Quoting the argument once more
    // would spoil this, hence verbatim_args.
    const auto said = must(run({.program = "cmd", .args = {"/S", "/C", R"("echo "a b"")"}, .verbatim_args = true}));
    EXPECT_EQ(said.output.bytes, "\"a b\"\r\n");

    const test::TempHome home;
    const auto folder = child({}).program.parent_path();
    // The dot and the empty entry can both be read as the working directory, which holds the
    // program here.
    set_env("PATH", ".;");
    EXPECT_FALSE(run({.program = "tw_test_child", .args = {"arguments"}, .working_dir = folder}));
    // To find the helper, the quotes around the entry must come off and .exe must be added to the
    // name.
    set_env("PATH", fmt::format(R"(C:\nowhere;"{}")", to_text(folder)));
    EXPECT_EQ(find_on_path("tw_test_child"), child({}).program);
}

}  // namespace
}  // namespace tw::platform

// Runs against a "runtime" that executes the workflow as a shell script.

#include "support/results.h"
#include "support/temp_home.h"
#include "workflows/workflows.h"

namespace tw::workflows {
namespace {

using test::error_of;
using test::must;
using testing::ElementsAre;

// Runs real processes from a temporary home that doubles as the folder of the bundled runtime. The
// two runtime files are written after workflows_ is constructed, which works because they are
// looked up when a workflow is run or compiled.
class WorkflowsTest : public testing::Test {
protected:
    WorkflowsTest() {
        // The fourth argument is the workflow file, run here as a shell script. The third is
        // handed on as the script's $1, which the tests see as "run" or "compile".
        home_.write("node", "#!/bin/sh\nexec sh \"$4\" \"$3\"", platform::Access::Executable);
        home_.write("tidewell-gateway.mjs", "");
    }

    std::string workflow(std::string_view script) { return to_text(home_.write("job.prose", script)); }
    std::string start(std::string_view script) { return must(workflows_.run(workflow(script), {})).session_id; }

    /// The chunks of the first poll that reports the end, and then its status.
    std::vector<std::string> outcome(const std::string& id) {
        ProsePoll poll;
        // Each poll asks from 0 again and replaces the one before, so the poll that ends the wait
        // holds the whole output and not just its newest part.
        EXPECT_TRUE(test::eventually([&] { return (poll = must(workflows_.poll(id, 0))).finished; }));
        std::vector<std::string> lines;
        for (const auto& chunk : poll.chunks)
            lines.push_back(fmt::format("{} {}", json::name_of(chunk.stream), chunk.data));
        lines.emplace_back(json::name_of(poll.status));
        return lines;
    }

    test::TempHome home_;
    // Guarded because events can arrive while a test is reading them. It has to stand before
    // workflows_: members are destroyed in reverse order, so the list outlives the callback that
    // writes to it.
    Guarded<std::vector<std::string>> events_;
    Workflows workflows_{home_.path(), [this](const std::string& event, const std::string& payload) {
                             events_.lock()->push_back(event + " " + payload);
                         }};
};

// The output covers the edge cases of splitting lines: a carriage return is dropped, an empty line
// is kept, the byte 0xFF, which is not valid UTF-8, becomes U+FFFD, and "last" counts without a
// newline. Standard error is reworded for the user, and exit code 2 turns the status into "error".
TEST_F(WorkflowsTest, TheEndComesAfterAllOutput) {
    EXPECT_THAT(
        outcome(start(R"(printf "$1\r\n\na\377b\nlast")")),
        ElementsAre(
            "stdout run", "stdout ", "stdout a\uFFFDb", "stdout last", "system Workflow finished.", "complete"));
    EXPECT_THAT(outcome(start("echo ENOENT >&2; exit 2")),
                ElementsAre("stderr Couldn't find a file the workflow needed.",
                            "system Workflow finished with a problem (exit code 2).",
                            "error"));
}

TEST_F(WorkflowsTest, ACancelledRunEndsOnceAndLeavesNoCopyBehind) {
    // The script prints its own path, which tells the test where the copy lies, and then sleeps so
    // that it is still running when it is killed.
    const auto id = start("echo \"$0\"; sleep 600");
    // Without this wait the poll below could come before the first line, and at(0) would throw.
    ASSERT_TRUE(test::eventually([&] { return !events_.copy().empty(); }));
    const auto copy = must(workflows_.poll(id, 0)).chunks.at(0).data;
    const auto folder = to_path(copy).parent_path();
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);

    workflows_.kill(id);
    // The second call must add neither a chunk nor an event, which the exact lists below would
    // show.
    workflows_.kill(id);
    EXPECT_THAT(outcome(id), ElementsAre("stdout " + copy, "system Workflow cancelled.", "killed"));
    // Checked after outcome() has seen the end, so the folder must be gone by the time a run
    // counts as finished.
    EXPECT_FALSE(platform::path_exists(folder));

    const auto session = R"({"session_id":")" + id + "\",";
    // The status event goes out before the closing system line, so a listener must still accept a
    // chunk after "killed".
    EXPECT_THAT(
        events_.copy(),
        ElementsAre(testing::StartsWith("prose:chunk"),
                    "prose:status " + session + R"("status":"killed"})",
                    "prose:chunk " + session + R"("chunk":{"seq":2,"stream":"system","data":"Workflow cancelled."}})"));
}

TEST_F(WorkflowsTest, CancellingAFinishedOrUnknownRunChangesNothing) {
    const auto id = start("true");
    const auto before = outcome(id);
    workflows_.kill(id);
    workflows_.kill("unknown");
    EXPECT_EQ(outcome(id), before);
    EXPECT_EQ(error_of(workflows_.poll("unknown", 0)), "That workflow has finished. Open it from the Workflow Center.");
}

// The exit code picks the list: with 0, standard error becomes warnings, otherwise errors in
// friendly words. Lines are trimmed, as " compile " shows, and standard output is ignored.
TEST_F(WorkflowsTest, CompilingTurnsStandardErrorIntoWarningsOrErrors) {
    const auto compiled = [&](std::string_view script) {
        return json::compact(must(workflows_.compile(workflow(script))));
    };
    EXPECT_EQ(compiled("echo unused"), R"({"ok":true,"errors":[],"warnings":[]})");
    EXPECT_EQ(compiled("echo \" $1 \" >&2"), R"({"ok":true,"errors":[],"warnings":["compile"]})");
    EXPECT_EQ(compiled("echo SyntaxError >&2; exit 1"),
              R"({"ok":false,"errors":["The workflow file has a problem with its syntax."],"warnings":[]})");
}

TEST_F(WorkflowsTest, SaysWhatIsWrongWithTheRuntime) {
    const auto file = workflow("true");
    must(platform::remove_file(home_ / "node"));
    EXPECT_EQ(error_of(workflows_.run(file, {})), "Could not find the bundled runtime. Please reinstall Tidewell.");
    EXPECT_THAT(error_of(workflows_.compile(file)), testing::StartsWith("Couldn't compile: "));
    // Now the file is found but can't be started, which gives a different message from a missing
    // one.
    home_.write("node", "not a program");
    EXPECT_THAT(error_of(workflows_.run(file, {})), testing::StartsWith("Couldn't start the workflow (the underlying"));
    must(platform::remove_file(home_ / "tidewell-gateway.mjs"));
    // The unusable "node" is still there, yet the answer names the gateway, so both files are
    // looked for before anything is started.
    EXPECT_EQ(error_of(workflows_.run(file, {})), "Could not find the VavoRodo runtime. Please reinstall Tidewell.");
    EXPECT_TRUE(events_.copy().empty());
}

}  // namespace
}  // namespace tw::workflows

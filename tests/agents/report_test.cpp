#include "agents/fixture.h"
#include "base/text.h"

namespace tw::agents {
namespace {

using test::error_of;
using test::must;
using namespace testing;

const RunRequest kRequest{.run_id = 7, .task_id = 42, .jwt = " key\n"};
const RunResult kSuccess{.exit_code = 0, .finished = true, .content = "Done", .duration_ms = 3};

TEST(Report, NotesAreNamedAfterTheTask) {
    EXPECT_EQ(task_note_key(" ", 42), "0677e44f-3d95-59cf-be8c-96fcf5abd5d4");
    EXPECT_EQ(task_note_key(" abc ", 42), "b01abe5b-7007-5bbd-9f14-fe615a8637a7");
}

TEST(Report, TheSummaryIsOneShortLine) {
    EXPECT_EQ(run_summary_text(" a \n\nb   c\r\n", RunStatus::Failed), "a b c");
    EXPECT_EQ(run_summary_text(" ", RunStatus::Failed), "run failed");
    const auto longest = replace_all(std::string(240, 'x'), "x", "é");
    EXPECT_EQ(run_summary_text(longest, RunStatus::Succeeded), longest);
    EXPECT_EQ(run_summary_text(longest + "x", RunStatus::Succeeded), longest + "…");
}

TEST_F(AgentsTest, AReportWritesFourNotesAndCompletesTheRun) {
    must(report_finished_run(kRequest, kSuccess));
    const std::string entry = R"("entry_id":"04914264-b748-52a5-8620-11078c3bb0e2")";
    EXPECT_EQ(sent("PUT " + note("request")), "{" + entry + R"(,"prompt_chars":0,"run_id":7,"task_id":42})");
    EXPECT_EQ(sent("PUT " + note("status")), R"({"exit_code":0,"finished":true,"run_id":7,"status":"succeeded"})");
    EXPECT_EQ(sent("PUT " + note("result")),
              R"({"content":"Done","duration_ms":3,)" + entry +
                  R"(,"error":null,"exit_code":0,"run_id":7,"status":"succeeded","usage":null})");
    EXPECT_THAT(sent("PUT " + note("history")),
                AllOf(StartsWith("[{" + entry), EndsWith(R"(Z","run_id":7,"status":"succeeded","summary":"Done"}])")));
    EXPECT_EQ(sent(kComplete),
              R"({"status":"succeeded","exit_code":0,"summary":"Done",)"
              R"("artifact_note_id":"0677e44f-3d95-59cf-be8c-96fcf5abd5d4","artifact_bytes":4})");
    EXPECT_EQ(net::find_header(cloud.requests().back().headers, "Authorization"), "Bearer key");
}

TEST_F(AgentsTest, LongOutputIsCutBetweenCharacters) {
    const auto content = "x" + replace_all(std::string(300'000, 'x'), "x", "é");
    must(report_finished_run(kRequest, {.exit_code = 1, .finished = true, .content = content}));
    const auto result = must(json::parse_json_value(sent("PUT " + note("result"))));
    EXPECT_EQ(json::text_at(result, {"content"})->size(), 524'287U);
    const auto completion = must(json::parse<CompleteRunBody>(sent(kComplete)));
    EXPECT_EQ(completion.error, content.substr(0, 1999));
    EXPECT_EQ(completion.artifact_bytes, 600'001);
}

TEST_F(AgentsTest, TheHistoryKeepsItsNewestHundredEntries) {
    const auto extended = [&](const std::string& value) {
        cloud.on("GET " + note("history"), 200, R"({"value":)" + value + "}");
        must(report_finished_run(kRequest, kSuccess));
        return sent("PUT " + note("history"));
    };
    EXPECT_THAT(extended(R"({"a":1})"), StartsWith(R"([{"a":1},{"entry_id")"));
    std::vector<int> old(150, 0);
    old[51] = 1;
    EXPECT_THAT(extended(json::compact(old)), StartsWith("[1,0,"));
}

TEST_F(AgentsTest, AHistoryThatCannotBeReadIsLeftAloneAndTheRunStillCompleted) {
    for (const int status : {500, 200}) {
        cloud.on("GET " + note("history"), status, "<html>");
        EXPECT_THAT(error_of(report_finished_run(kRequest, kSuccess)),
                    StartsWith("reading workspace history failed: "));
    }
    EXPECT_EQ(sent("PUT " + note("history")), "");
    EXPECT_THAT(sent(kComplete), HasSubstr("artifact_note_id"));
}

TEST_F(AgentsTest, AResultThatWasNotStoredIsNotPointedTo) {
    cloud.on("PUT " + note("result"), 507, "full");
    cloud.on(kComplete, 409, "");
    EXPECT_EQ(error_of(report_finished_run(kRequest, kSuccess)), "workspace write result failed (HTTP 507): full");
    EXPECT_EQ(sent(kComplete), R"({"status":"succeeded","exit_code":0,"summary":"Done","artifact_bytes":4})");
    EXPECT_EQ(error_of(report_finished_run({.jwt = " "}, kSuccess)), "no JWT available for the run");
}

}  // namespace
}  // namespace tw::agents

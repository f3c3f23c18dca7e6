#include "agents/worker.h"

#include "agents/fixture.h"
#include "agents/twcli.h"

namespace tw::agents {
namespace {

using test::must;
using namespace testing;

TEST(Twcli, OnlyMembersOfTheRightKindAreTakenFromItsAnswer) {
    const auto none = Eq(std::nullopt);
    EXPECT_THAT(parse_cli_output(" hello\n"), FieldsAre("hello", none, none, none));
    EXPECT_THAT(parse_cli_output(R"({"content":" a ","error":" ","usage":null,"duration_ms":0})"),
                FieldsAre(" a ", none, none, 0));
    for (const auto* output : {" ", "[1,2]", R"({"content":1,"duration_ms":12.5})", R"({"duration_ms":-1})"}) {
        EXPECT_THAT(parse_cli_output(output), FieldsAre(none, none, none, none)) << output;
    }
}

TEST(Twcli, AFailureIsExplainedByItsLastWordsOrItsCode) {
    EXPECT_EQ(cli_exit_error(0, "a warning"), std::nullopt);
    EXPECT_EQ(cli_exit_error(3, " bad\n"), "bad");
    EXPECT_EQ(cli_exit_error(3, "é" + std::string(1999, 'x')), "…" + std::string(1999, 'x'));
    EXPECT_EQ(cli_exit_error(3, "\n"), "twcli exited with status exit code: 3");
    EXPECT_EQ(cli_exit_error(-1073741819, ""), "twcli exited with status exit code: 0xc0000005");
}

TEST_F(AgentsTest, WithoutARequestTheWorkerReportsNothing) {
    const auto complaint = [](const std::vector<std::string>& args) {
        internal::CaptureStderr();
        EXPECT_EQ(worker_main(args), 1);
        return internal::GetCapturedStderr();
    };
    EXPECT_THAT(complaint({"--run-dirx"}), StartsWith("tw-agent-worker: missing --run-dir argument"));
    EXPECT_THAT(complaint({"x", "--run-dir"}), HasSubstr("--run-dir requires a path"));
    EXPECT_THAT(complaint({"--run-dir", "a", "--run-dir=b"}), HasSubstr("reading a"));
    home.write("meta.json", R"({"run_id":7})");
    EXPECT_THAT(complaint({"--run-dir=" + to_text(home.path())}), HasSubstr("meta.json: missing field `task_id`"));
    EXPECT_THAT(cloud.requests(), IsEmpty());
}

TEST_F(AgentsTest, AMissingClientIsRecordedAndReportedAsAFailedRun) {
    must(directory.create({.run_id = 7, .task_id = 42}));
    platform::set_env("NIMBRA_JWT", "key");
    platform::set_env("PATH", "");
    EXPECT_EQ(worker_main({"--run-dir", to_text(directory.path)}), 1);
    EXPECT_EQ(must(platform::read_file(directory.path / "done")), "failed");
    EXPECT_THAT(sent(kComplete), StartsWith(R"({"status":"failed","error":"could not find the twcli)"));
}

}  // namespace
}  // namespace tw::agents

#include "workspace_sync/notes.h"

#include <span>

#include "support/fake_server.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::workspace_sync {
namespace {

using test::must;

const std::string kNote = "/v1/users/me/workspace/notes/a%2Fb%3F";
constexpr std::string_view kAnswered = "in_progress result done counted";

class Notes : public testing::Test {
protected:
    Notes() {
        cloud.on("POST " + kNote + "/status", 200, "");
        cloud.on("POST " + kNote + "/result", 200, "");
    }

    /// Handles an event of a note with these subkey values, and names what was written.
    std::string handle(std::string subkey, std::string_view values) {
        auto subkeys = must(json::parse_json_value(values));
        for (auto& entry : subkeys) {
            entry = {{"value", entry}, {"version", 1}};
        }
        cloud.on("GET " + kNote, 200, json::compact(json::Value{{"note_id", ""}, {"subkeys", subkeys}}));

        const auto earlier = cloud.requests().size();
        const bool counted = handle_workspace_event(api, {1, "a/b?", std::move(subkey)});
        std::string written;
        const auto requests = cloud.requests();
        for (const auto& request : std::span(requests).subspan(earlier)) {
            if (request.method != "POST") continue;
            written += json::text_at(must(json::parse_json_value(request.body)), {"state"}).value_or("result") + " ";
        }
        return written + (counted ? "counted" : "-");
    }

    test::TempHome home;
    test::FakeServer cloud;
    WorkspaceApi api{{cloud.url(), "key"}};
};

TEST_F(Notes, AreAnsweredOnlyWhileOpenAndApproved) {
    EXPECT_EQ(handle("request", "{}"), kAnswered);
    EXPECT_EQ(handle("status", R"({"status":{"state":"new"},"request":{"needs_approval_for":[]}})"), kAnswered);
    EXPECT_EQ(handle("result", "{}"), "-");
    EXPECT_EQ(handle("approval", R"({"result":null})"), "-");
    for (const auto* state : {"done", "skipped", "in_progress", "needs_approval"}) {
        EXPECT_EQ(handle("status", fmt::format(R"({{"status":{{"state":"{}"}}}})", state)), "-") << state;
    }

    const auto approval = [&](std::string_view approved) {
        return handle("approval",
                      fmt::format(R"({{"request":{{"needs_approval_for":["files"]}},
            "status":{{"state":"needs_approval"}},"approval":{{"approved":{}}}}})",
                                  approved));
    };
    EXPECT_EQ(approval("false"), "needs_approval -");
    EXPECT_EQ(approval(R"("true")"), "needs_approval -");
    EXPECT_EQ(approval("true"), kAnswered);
}

TEST_F(Notes, TheAnswerQuotesTheRequestAndNamesTheDevice) {
    platform::set_env("NIMBRA_DESKTOP_DEVICE_ID", " ");
    platform::set_env("COMPUTERNAME", "desk");
    handle("request", R"({"request":{"title":"Milk","text":"Buy some","kind":5}})");
    const auto result = cloud.requests("POST " + kNote + "/result").at(0);
    EXPECT_EQ(net::find_header(result.headers, "X-Tidewell-Device-Id"), "desktop:desk");
    EXPECT_THAT(result.body, testing::HasSubstr(R"(Z.\n\nMessage:\nBuy some\n\n)"));
    EXPECT_THAT(result.body, testing::EndsWith(R"j("kind":"message","summary":"Acknowledged: Milk (message)"})j"));
}

TEST_F(Notes, AFailedWriteEndsTheWorkAndOnlyAFailedClaimSaysSo) {
    cloud.on("POST " + kNote + "/result", 500, "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(handle("request", "{}"), "in_progress result -");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    cloud.on("POST " + kNote + "/status", 409, "taken");
    testing::internal::CaptureStderr();
    EXPECT_EQ(handle("request", R"({"request":{"needs_approval_for":["files"]}})"), "needs_approval -");
    EXPECT_EQ(handle("request", "{}"), "in_progress -");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[workspace-sync] claim failed for a/b?: Nimbra request failed: HTTP 409: taken\n");
}

TEST_F(Notes, AnIdCannotNameAnotherResource) {
    for (const auto* id : {"", ".", ".."}) {
        EXPECT_FALSE(handle_workspace_event(api, {1, id, "request"}));
    }
    EXPECT_TRUE(cloud.requests().empty());
}

}  // namespace
}  // namespace tw::workspace_sync

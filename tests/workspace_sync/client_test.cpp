#include "workspace_sync/client.h"

#include "base/encoding.h"
#include "base/text.h"
#include "support/fake_server.h"
#include "support/results.h"
#include "support/temp_home.h"
#include "workspace_sync/cursor.h"

namespace tw::workspace_sync {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using testing::ElementsAre;
using testing::HasSubstr;

std::string page(int first, int last) {
    std::vector<std::string> events;
    for (int id = first; id <= last; ++id) {
        events.push_back(fmt::format(R"({{"event_id":{},"note_id":"n","subkey":"result","event_kind":""}})", id));
    }
    return "[" + join(events, ",") + "]";
}

class Sync : public testing::Test {
protected:
    /// Answers the polls in turn, and holds any further one.
    void script(std::vector<net::HttpResponse> answers) {
        cloud.on("GET /v1/users/me/workspace/poll", [this, answers = std::move(answers)](const auto&) {
            const auto turn = cloud.requests().size() - 1;
            if (turn < answers.size()) return answers[turn];
            sleep_for(Duration::max(), ending.get_token());
            return net::HttpResponse{204};
        });
    }

    void sign_in(std::string_view user) {
        token.exchange("h." + base64_encode(fmt::format(R"({{"sub":"{}"}})", user)));
        client.refresh_key();
    }

    /// Waits for `count` polls, and gives each as its cursor and how long it may be held.
    std::vector<std::string> polls(std::size_t count) {
        EXPECT_TRUE(eventually([&] { return cloud.requests().size() >= count; }));
        std::vector<std::string> seen;
        for (const auto& request : cloud.requests()) {
            seen.push_back(replace_all(request.target.substr(request.target.find('=') + 1), "&timeout_seconds=", " "));
        }
        return seen;
    }

    void TearDown() override {
        client.stop();
        ending.request_stop();
    }

    Result<cloud::Client> signed_in() {
        if (token.copy().empty()) return fail("not logged in");
        return cloud::Client{cloud.url() + "/v1", token.copy()};
    }

    test::TempHome home;
    std::stop_source ending;
    test::FakeServer cloud;
    Guarded<std::string> token;
    WorkspaceClient client{[this] { return signed_in(); },
                           {.signed_out = 1h, .rejected_key = 1h, .first_backoff = 1ms, .longest_backoff = 3ms}};
};

TEST_F(Sync, SeedsOrResumesTheCursorOfWhoeverSignsIn) {
    save_cursor(home.path(), "bob", 7);
    script({{200, page(1, 50)}, {200, page(51, 52)}, {200, page(53, 54)}});
    client.start(home.path());
    sign_in("ann");
    EXPECT_THAT(polls(4), ElementsAre("0 1", "50 1", "52 30", "54 30"));

    sign_in("bob");
    EXPECT_EQ(polls(5).back(), "7 30");
    EXPECT_EQ(json::compact(client.status()), R"({"running":true,"last_event_id":7,"tasks_processed":0})");
    sign_in("ann");
    EXPECT_EQ(polls(6).back(), "54 30");
}

TEST_F(Sync, KeepsASeededCursorBeforeAnyEventArrives) {
    script({{200, page(1, 2)}});
    client.start(home.path());
    sign_in("ann");
    EXPECT_THAT(polls(2), ElementsAre("0 1", "2 30"));
    EXPECT_EQ(load_cursor(home.path(), "ann"), 2);
}

TEST_F(Sync, BacksOffUntilAPollSucceedsAndWaitsForANewKeyWhenRejected) {
    script({{500, "no seed"}, {500, "a"}, {200, "{}"}, {500, "c"}, {204}, {500, "d"}, {401}});
    testing::internal::CaptureStderr();
    sign_in("ann");
    client.start(std::nullopt);
    EXPECT_EQ(polls(7).size(), 7U);
    sign_in("ann");
    EXPECT_EQ(polls(8).back(), "0 30");

    EXPECT_THAT(split_lines(testing::internal::GetCapturedStderr()),
                ElementsAre(HasSubstr("HTTP 500: no seed); falling back to full replay"),
                            HasSubstr("poll error: Nimbra request failed: HTTP 500: a (backing off 1ms)"),
                            testing::AllOf(HasSubstr("Nimbra JSON parse: "), HasSubstr("(backing off 2ms)")),
                            HasSubstr("c (backing off 3ms)"),
                            HasSubstr("d (backing off 1ms)")));
}

}  // namespace
}  // namespace tw::workspace_sync

/*
 * Syncs a task list in a temporary home with a fake HTTP server and checks what ends up on either
 * side. A test seeds the local file and the cloud's listing, registers answers for the pushes it
 * expects, runs the sync, and then looks at the names, the files and the requests that arrived.
 * The answers are fixed until they are registered anew, so the order of registering and syncing
 * matters. Several tests change the list from inside an answer, while the sync is still waiting
 * for it.
 */
#include "base/encoding.h"
#include "base/text.h"
#include "support/fake_server.h"
#include "tasks/fixture.h"

namespace tw::tasks {
namespace {

using test::error_of;
using test::must;
using namespace testing;

// A quarter of a second before the fixture's clock, so a change made through the list is later
// than a task with this time.
constexpr auto kNoon = "2026-03-05T12:00:00+00:00";

/// Serves as the cloud's form of a task, and as the file's.
std::string task_json(const std::string& id, const std::string& name, const std::string& updated_at = kNoon) {
    // The values go in unescaped, so they must hold no quotes or backslashes.
    return fmt::format(R"({{"id":1,"local_id":"{}","name":"{}","description":"","priority":"low","completed":false,)"
                       R"("date":"2026-03-05","updated_at":"{}"}})",
                       id,
                       name,
                       updated_at);
}

std::string list_of(const std::vector<std::string>& tasks) {
    return "[" + join(tasks, ",") + "]";
}

// The base class is built first, and its home clears the NIMBRA_ variables. The constructor here
// can therefore set them without losing them again, and the home's destructor takes them back.
struct SyncTest : TaskListTest {
    test::FakeServer cloud;

    SyncTest() {
        platform::set_env("NIMBRA_API_KEY", "key");
        platform::set_env("NIMBRA_BASE", cloud.url() + "/v1");
        in_cloud({});
    }

    void here(const std::vector<std::string>& tasks) { home.write("tasks/tasks.json", list_of(tasks)); }
    // The listing does not follow the pushes: a test that wants a pushed task to come back from
    // the cloud has to call this again.
    void in_cloud(const std::vector<std::string>& tasks) { cloud.on("GET /v1/tasks", 200, list_of(tasks)); }
    // Without an address the sync takes the one in NIMBRA_BASE.
    Coded<std::string> sync() { return list.sync(std::nullopt); }
};

/// A JSON Web Token whose subject is `account`, as the cloud signs in.
std::string token_of(std::string_view account) {
    // Only the middle part carries data, so nothing that reads the subject may depend on the
    // header or the signature.
    return "h." + base64_encode(fmt::format(R"({{"sub":"{}"}})", account)) + ".s";
}

TEST_F(SyncTest, EachAccountSyncsOnlyItsOwnListAndFindsItAgain) {
    // Counts over the whole life of the server, so a number that stays the same after a sync shows
    // that the sync did not push that task.
    const auto sent = [&](const std::string& id) { return cloud.requests("PUT /v1/tasks/" + id).size(); };
    // A list from before the accounts were told apart goes to the first that uses it.
    here({task_json("a", "alice's")});
    cloud.on("PUT /v1/tasks/a", 200, task_json("a", "alice's"));
    platform::set_env("NIMBRA_API_KEY", token_of("alice"));
    must(sync());
    EXPECT_EQ(sent("a"), 1U);

    platform::set_env("NIMBRA_API_KEY", token_of("bob"));
    // Alice's sync has claimed the old list, so Bob starts with an empty one instead of seeing
    // hers.
    EXPECT_THAT(names(), IsEmpty());
    const auto bobs = add("bob's");
    cloud.on("PUT /v1/tasks/" + bobs, 200, task_json(bobs, "bob's"));
    must(sync());
    EXPECT_EQ(sent(bobs), 1U);
    EXPECT_EQ(sent("a"), 1U);

    platform::set_env("NIMBRA_API_KEY", token_of("alice"));
    EXPECT_THAT(names(), ElementsAre("alice's"));
    EXPECT_EQ(must(list.page(cloud::Tier::Pro)).last_sync, "2026-03-05T12:00:00.250+00:00");
    must(sync());
    EXPECT_EQ(sent(bobs), 1U);
    platform::set_env("NIMBRA_API_KEY", token_of("bob"));
    EXPECT_THAT(names(), ElementsAre("bob's"));
}

TEST_F(SyncTest, ADamagedOwnerFileIsAnErrorAndNothingIsWrittenUntilItIsMended) {
    here({task_json("a", "alice's")});
    platform::set_env("NIMBRA_API_KEY", token_of("alice"));
    // A missing file means that the list has no owner yet, but a damaged one must not be read that
    // way: the list would go to whichever account happens to be signed in.
    for (const auto* damage : {"", "zzz", "\n", "0123456789abcdef"}) {
        home.write("tasks/account", damage);
        const auto damaged = AllOf(HasSubstr("account is damaged"), HasSubstr("Remove it"));
        EXPECT_THAT(error_of(list.page(cloud::Tier::Pro)), damaged) << damage;
        EXPECT_EQ(list.page(cloud::Tier::Pro).error().code, "load_failed");
        EXPECT_EQ(list.add({.name = "new"}).error().code, "load_failed");
        EXPECT_EQ(list.update({.local_id = "a", .name = "edited"}).error().code, "load_failed");
        EXPECT_EQ(list.remove("a").error().code, "load_failed");
        EXPECT_THAT(error_of(sync()), damaged);
        EXPECT_EQ(file("account"), damage);
    }
    // Checked after all the rounds: no folder for an account was made, and the refused syncs sent
    // no request, not even for the listing.
    EXPECT_FALSE(platform::path_exists(home / "tasks/accounts"));
    EXPECT_THAT(file("tasks.json"), HasSubstr("alice's"));
    EXPECT_THAT(cloud.requests(), IsEmpty());

    // With the file gone the list is without an owner again, and Alice can use it.
    must(platform::remove_file(home / "tasks/account"));
    must(list.update({.local_id = "a", .name = "edited"}));
    EXPECT_THAT(names(), ElementsAre("edited"));
}

TEST_F(SyncTest, TheLaterVersionWinsAndOnlyWhatDiffersIsPushed) {
    // The local tasks are all from 12:00:00 UTC. The cloud's a is from 12:00:01 UTC and wins; its
    // b/1 is from 11:59 UTC, so the local one is pushed. For c the missing offset is read as UTC,
    // which makes a tie, and the cloud wins it. The cloud's d is older but has the same content,
    // so there is nothing to push.
    here({task_json("a", "stale"), task_json("b/1", "mine"), task_json("c", "tied"), task_json("d", "same")});
    // Compared as texts, the first two would come out the other way round.
    in_cloud({task_json("a", "theirs", "2026-03-05T08:00:01-04:00"),
              task_json("b/1", "old", "2026-03-05T13:59:00+02:00"),
              task_json("c", "server", "2026-03-05T12:00:00"),
              task_json("d", "same", "2026-01-01T00:00:00Z"),
              task_json("e", "new")});
    // The slash in the id is encoded, so that the id stays one segment of the path.
    cloud.on("PUT /v1/tasks/b%2F1", 200, task_json("b/1", "mine"));

    const std::string finished = "2026-03-05T12:00:00.250+00:00";
    // Pulled counts all five tasks of the listing; added is e, and updated is a and c.
    EXPECT_EQ(must(sync()), "Synced: pushed 1 (0 errs), pulled 5 (added 1, updated 2). Last sync: " + finished);
    EXPECT_THAT(names(), ElementsAre("theirs", "mine", "server", "same", "new"));
    EXPECT_EQ(must(list.page(cloud::Tier::Pro)).last_sync, finished);
    // The listing is fetched first, since it decides what has to be pushed. The body leaves out
    // the id, which is in the path, and the time of the change.
    ASSERT_THAT(cloud.requests(), SizeIs(2));
    EXPECT_EQ(cloud.requests()[1].body,
              R"({"completed":false,"date":"2026-03-05","description":"","name":"mine","priority":"low",)"
              R"("source":"tidewell"})");
}

TEST_F(SyncTest, ADeletedTaskReturnsOnlyWhenTheCloudChangesIt) {
    // The cloud's clock is ahead of this machine's.
    in_cloud({task_json("a", "first", "2026-03-05T12:05:00Z")});
    // The pulled task is from 12:05, while the clock here stands at 12:00:00.25. A removal
    // recorded with the local time alone would look older than the task, and the next sync would
    // bring it back.
    must(sync());
    must(list.remove("a"));
    must(sync());
    // The second sync shows that the record of the removal outlasts the first.
    must(sync());
    EXPECT_THAT(names(), IsEmpty());

    // Later than the version that was removed, so this one counts as a new change.
    in_cloud({task_json("a", "second", "2026-03-05T12:06:00Z")});
    must(sync());
    EXPECT_THAT(names(), ElementsAre("second"));
}

TEST_F(SyncTest, ChangesMadeDuringAPushSurviveThisSyncAndTheNext) {
    // The cloud dates its copies later than the edits made here at 12:00:00.25. By time alone, the
    // text that was sent would replace the edit and the removed task would return.
    const auto a = task_json("a", "sent", "2026-03-05T12:00:09Z");
    const auto b = task_json("b", "doomed", "2026-03-05T12:00:09Z");
    here({task_json("a", "sent"), task_json("b", "doomed")});
    cloud.on("PUT /v1/tasks/a", 200, a);
    // Runs while the sync waits for this answer. The changes go through the same list, so the sync
    // must not keep it locked during a request.
    cloud.on("PUT /v1/tasks/b", [&](const auto&) {
        must(list.update({.local_id = "a", .name = "edited"}));
        must(list.remove("b"));
        add("added");
        return net::HttpResponse{200, b};
    });
    must(sync());
    in_cloud({a, b});

    // Two tasks are left to push, the edited and the added one. The added one fails because no
    // answer is registered for its new id. Both listed tasks count as pulled, yet neither is added
    // or updated: the edit stands and b stays removed.
    EXPECT_THAT(
        error_of(sync()),
        AllOf(StartsWith("1 of 2 tasks could not be pushed"), EndsWith("Pushed 1, pulled 2 (added 0, updated 0)")));
    EXPECT_THAT(names(), ElementsAre("edited", "added"));
    EXPECT_THAT(cloud.requests("PUT /v1/tasks/a").back().body, HasSubstr("edited"));
}

TEST_F(SyncTest, ChangesMadeDuringAPushSurviveACutBeforeItsArrivalWasRecorded) {
    const auto a = task_json("a", "sent", "2026-03-05T12:00:09Z");
    const auto b = task_json("b", "doomed", "2026-03-05T12:00:09Z");
    here({task_json("a", "sent"), task_json("b", "doomed")});
    std::map<Path, std::string> left;  // As a crash after the last push leaves the folder.
    cloud.on("PUT /v1/tasks/a", 200, a);
    cloud.on("PUT /v1/tasks/b", [&](const auto&) {
        must(list.update({.local_id = "a", .name = "edited"}));
        must(list.remove("b"));
        // Copied after the changes but before the answer goes out, so the files hold the edit and
        // the removal while the sync does not yet know that b arrived.
        for (const auto& entry : must(platform::list_folder(home / "tasks"))) {
            left[entry] = must(platform::read_file(entry));
        }
        return net::HttpResponse{200, b};
    });
    must(sync());
    // The sync above ran to its end, so its files must go before the copies return; one that it
    // created later would otherwise survive the crash that is played here.
    for (const auto& entry : must(platform::list_folder(home / "tasks"))) {
        must(platform::remove_file(entry));
    }
    for (const auto& [entry, bytes] : left) {
        must(platform::replace_file(entry, bytes));
    }

    in_cloud({a, b});
    must(sync());
    // The fake still answers the push with the name "sent", which must not replace the name in the
    // list.
    EXPECT_THAT(names(), ElementsAre("edited"));
    EXPECT_THAT(cloud.requests("PUT /v1/tasks/a").back().body, HasSubstr("edited"));
    // A sync that went through leaves no record of pushes behind.
    EXPECT_FALSE(platform::path_exists(home / "tasks/pushes.json"));
}

TEST_F(SyncTest, AnEditAfterAPushWhoseAnswerWasLostSurvivesTheNextSync) {
    here({task_json("a", "sent")});
    // Stored by the cloud, but its answer was lost.
    cloud.on("PUT /v1/tasks/a", 502, "");
    EXPECT_THAT(error_of(sync()), StartsWith("1 of 1 tasks could not be pushed"));
    must(list.update({.local_id = "a", .name = "edited"}));

    // The cloud's copy is later than the edit, but it is just what was sent before. The sync has
    // to recognise it as its own push, although that push was reported as failed, or the edit
    // would be lost.
    in_cloud({task_json("a", "sent", "2026-03-05T12:00:09Z")});
    cloud.on("PUT /v1/tasks/a", 200, task_json("a", "edited", "2026-03-05T12:00:10Z"));
    must(sync());
    EXPECT_THAT(names(), ElementsAre("edited"));
    EXPECT_THAT(cloud.requests("PUT /v1/tasks/a").back().body, HasSubstr("edited"));
}

TEST_F(SyncTest, ATaskWithoutAnIdGetsOneThatItKeeps) {
    here({R"({"name":"a","priority":"low","completed":false,"date":"2026-03-05"})"});
    // The id is made up during the sync, so no answer can be registered for it and the push has to
    // fail.
    EXPECT_THAT(error_of(sync()), StartsWith("1 of 1 tasks could not be pushed"));
    // The id in the request must be the one that was stored, in spite of the failure. Otherwise
    // the next sync would push the same task under another id.
    EXPECT_THAT(cloud.requests("PUT /v1/tasks/" + stored().at(0).local_id.value()), SizeIs(1));
}

TEST_F(SyncTest, AFailureLeavesTheListAndTheTimeOfTheLastSync) {
    here({task_json("a", "mine")});
    // A refused sign-in ends the sync with its own message instead of being counted among the
    // tasks that could not be pushed.
    cloud.on("PUT /v1/tasks/a", 403, "");
    EXPECT_EQ(error_of(sync()), "auth failed (403): check NIMBRA_API_TOKEN or `tw_task_login`");
    cloud.on("GET /v1/tasks", 401, "");
    EXPECT_THAT(error_of(sync()), StartsWith("auth failed (401)"));
    cloud.on("GET /v1/tasks", 200, "<html>");
    EXPECT_EQ(sync().error().code, "sync_failed");
    EXPECT_THAT(names(), ElementsAre("mine"));
    EXPECT_EQ(must(list.page(cloud::Tier::Pro)).last_sync, std::nullopt);

    // The cloud answers properly here, so the failure comes from the local file. Taking that file
    // for an empty list would overwrite it with the cloud's task.
    in_cloud({task_json("b", "theirs")});
    home.write("tasks/tasks.json", "damaged");
    EXPECT_THAT(error_of(sync()), StartsWith("Failed to parse"));
    EXPECT_EQ(file("tasks.json"), "damaged");
}

TEST_F(SyncTest, APushThatFailsFailsTheSyncAndWhatDidArriveStaysRecorded) {
    const auto last_sync = [&] { return must(list.page(cloud::Tier::Pro)).last_sync; };
    here({task_json("a", "first"), task_json("b", "second")});
    // The two pushes fail in different ways: one by its status, the other because a 200 comes with
    // a body that is not JSON. Both count as not arrived.
    cloud.on("PUT /v1/tasks/a", 500, "");
    cloud.on("PUT /v1/tasks/b", 200, "<html>");
    const auto all_failed = sync();
    EXPECT_EQ(all_failed.error().code, "sync_failed");
    EXPECT_THAT(all_failed.error().text,
                AllOf(StartsWith("2 of 2 tasks could not be pushed, the first with: "),
                      HasSubstr("/v1/tasks/a: status code 500"),
                      EndsWith("Pushed 0, pulled 0 (added 0, updated 0)")));
    EXPECT_EQ(last_sync(), std::nullopt);

    cloud.on("PUT /v1/tasks/b", 200, task_json("b", "second", "2026-03-05T12:00:07Z"));
    EXPECT_THAT(error_of(sync()), StartsWith("1 of 2 tasks could not be pushed"));
    EXPECT_EQ(last_sync(), std::nullopt);
    // The time from the answer to b is kept even though the sync as a whole failed because of a.
    EXPECT_EQ(stored().at(1).updated_at, "2026-03-05T12:00:07Z");

    cloud.on("PUT /v1/tasks/a", 200, task_json("a", "first"));
    // The listing is still empty, so b is pushed a second time along with a. Only now, with no
    // push failing, is the time of the sync recorded.
    EXPECT_THAT(must(sync()), StartsWith("Synced: pushed 2 (0 errs)"));
    EXPECT_EQ(last_sync(), "2026-03-05T12:00:00.250+00:00");
}

TEST_F(SyncTest, TheCloudsTasksNeedEveryFieldButTheirTimesAndSource) {
    const std::string task = R"("local_id":"a","name":"n","description":"","priority":"urgent","completed":false)";
    // Lacks the date, which the first answer adds. The priority is one that a stored task could
    // not have, but the cloud's may.
    const std::pair<std::string, std::string> answers[] = {
        {R"([{"id":1,)" + task + R"(,"date":"2026-03-05","user_id":7}])", ""},
        {R"([[1,"a","n","","urgent",false,"2026-03-05"]])", ""},
        {R"([[1,"a","n","","urgent",false]])", "invalid length 6, expected struct RemoteTask with 10 elements"},
        {R"([{"id":1,"local_id":"a","name":"n","priority":"low","completed":false,"date":"d"}])",
         "missing field `description`"},
        {R"([{"name":"n"}])", "missing field `id`"},
        {R"([{"id":9223372036854775808}])", "invalid value: integer `9223372036854775808`, expected i64"},
        {R"([{"id":1,"completed":"no"}])", R"(invalid type: string "no", expected a boolean)"},
    };
    // Members that are not known, such as user_id, are passed over. An array is read by position:
    // seven of the ten elements are enough, since the times and the source come last, but with six
    // the date is missing. The large id is 2^63, one more than an i64 holds.
    for (const auto& [answer, expected] : answers) {
        cloud.on("GET /v1/tasks", 200, answer);
        const auto synced = sync();
        EXPECT_EQ(synced.has_value(), expected.empty()) << answer;
        if (!synced) {
            EXPECT_THAT(synced.error().text, StartsWith("decoding the task list: " + expected)) << answer;
        }
    }
    // Both accepted answers carry the id a, so they make one task, and the refused ones leave it
    // in place.
    EXPECT_THAT(names(), ElementsAre("n"));
}

TEST_F(SyncTest, WithoutASignInTheSavedTokenServes) {
    platform::unset_env("NIMBRA_API_KEY");
    // Nothing answers at this address, so the last sync can succeed only if the address passed to
    // it goes before the variable.
    platform::set_env("NIMBRA_BASE", test::kDeadUrl);
    EXPECT_THAT(error_of(sync()), StartsWith("no Nimbra API token configured."));
    // A token of blanks can be saved, but it is trimmed before use and then counts as empty. In
    // the same way " own\n" is sent as "own".
    must(list.save_token(" "));
    EXPECT_THAT(error_of(sync()), EndsWith("nimbra_task_token is empty"));

    must(list.save_token(" own\n"));
    must(list.sync(cloud.url()));
    EXPECT_EQ(net::find_header(cloud.requests().at(0).headers, "Authorization"), "Bearer own");
    EXPECT_TRUE(must(list.page(cloud::Tier::Pro)).has_token);
}

}  // namespace
}  // namespace tw::tasks

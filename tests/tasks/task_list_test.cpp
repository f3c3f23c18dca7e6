/*
 * Tests the task list without a cloud: changes, pages, the stored file and the strict reading of
 * JSON. Most tests work on a list in a temporary home and write tasks.json by hand where its form
 * matters, then compare what the page gives with what the file holds. The clock moves only when a
 * test changes `time`, so the written times can be compared exactly. Error texts are compared too,
 * so a change of wording in the parser shows up here.
 */
#include <thread>

#include "base/json.h"
#include "tasks/fixture.h"

namespace tw::tasks {
namespace {

using cloud::Tier;
using test::error_of;
using test::must;
using namespace testing;

TEST_F(TaskListTest, AddsChangesGroupsAndRemovesTasks) {
    // Adding takes a priority in capitals and turns an unknown one, such as "urgent", into medium.
    // Reading a stored task strictly does neither.
    const auto late = must(list.add({.name = "late", .priority = "HIGH", .date = "2026-12-31"}));
    EXPECT_EQ(late.priority, Priority::High);
    EXPECT_EQ(late.updated_at, "2026-03-05T12:00:00.250+00:00");
    const auto today = must(list.add({.name = "today", .description = "d", .priority = "urgent"}));
    EXPECT_EQ(today.priority, Priority::Medium);
    // The default is the day in the local time zone, so it is computed here instead of being
    // written out.
    EXPECT_EQ(today.date, local_date(time));

    // Takes the clock from 12:00:00.25 to 12:00:01 exactly. A whole second is written without a
    // fraction, the earlier time with three digits.
    time += std::chrono::milliseconds(750);
    // Fields that are left out keep their values, as the name, the description and the priority
    // show.
    const auto changed = must(list.update({.local_id = *today.local_id, .date = "2026-12-31", .completed = true}));
    EXPECT_EQ(json::compact(changed),
              R"({"local_id":")" + *today.local_id +
                  R"(","name":"today","description":"d","priority":"medium","completed":true,"date":"2026-12-31",)"
                  R"("updated_at":"2026-03-05T12:00:01+00:00"})");
    EXPECT_THAT(must(list.page(Tier::Starter)).by_date, ElementsAre(Pair("2026-12-31", SizeIs(2))));

    EXPECT_TRUE(must(list.remove(*late.local_id)));
    // Removing a task that is gone is no error and just gives false, whereas changing an unknown
    // one fails with not_found.
    EXPECT_FALSE(must(list.remove(*late.local_id)));
    EXPECT_THAT(names(), ElementsAre("today"));
    EXPECT_EQ(list.update({.local_id = "x"}).error().code, "not_found");
}

TEST(Task, IsWrittenWholeForTheWebUiAndReadStrictly) {
    const auto task = test::must(json::parse<Task>(R"({"name":"a","priority":"low","completed":false,"date":"d"})"));
    // The missing id and time are written as null here; the stored file leaves out a time that is
    // not set.
    EXPECT_EQ(json::compact(task),
              R"({"local_id":null,"name":"a","description":"","priority":"low","completed":false,"date":"d",)"
              R"("updated_at":null})");

    // The length in an error counts the elements before the first required one that is missing. In
    // ["x","a"] the description may be missing but the priority may not, and three elements come
    // before it. In [] that is the name, with one before it. Six elements are enough, because the
    // seventh, the time, may be missing.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"local_id":null,"name":"a","priority":"high","completed":true,"date":"d","updated_at":null})", ""},
        {R"([null,"a","","medium",false,"d"])", ""},
        {R"({"name":"a","priority":"High","completed":false,"date":"d"})",
         "unknown variant `High`, expected one of `low`, `medium`, `high`"},
        {R"({"name":"a","description":null,"priority":"low","completed":false,"date":"d"})",
         "invalid type: null, expected a string"},
        {R"({"name":"a","priority":"low","date":"d"})", "missing field `completed`"},
        {R"(["x","a"])", "invalid length 3, expected struct Task with 7 elements"},
        {"[]", "invalid length 1, expected struct Task with 7 elements"},
        {R"("a")", R"(invalid type: string "a", expected struct Task)"},
    };
    for (const auto& [text, expected] : cases) {
        const auto read = json::parse<Task>(text);
        EXPECT_THAT(read ? "" : read.error().text, StartsWith(expected)) << text;
        // Needed beside the check above: any text starts with an empty one, so that check alone
        // would pass a case that was wrongly refused.
        EXPECT_EQ(read.has_value(), *expected == '\0') << text;
    }
}

TEST_F(TaskListTest, APageHasEachTaskInStoredOrderAndAgainUnderItsDay) {
    // The first and the third task share the later day, so the stored order and the order of the
    // days differ.
    for (const std::string date : {"2026-12-31", "2026-01-01", "2026-12-31"}) {
        must(list.add({.name = date, .date = date}));
    }
    const auto page = must(list.page(Tier::Starter));
    const auto task = [&](std::size_t index) { return json::compact(page.tasks.at(index)); };
    EXPECT_THAT(
        json::compact(page),
        StartsWith(R"({"tasks":[)" + task(0) + "," + task(1) + "," + task(2) + R"(],"by_date":{"2026-01-01":[)" +
                   task(1) + R"(],"2026-12-31":[)" + task(0) + "," + task(2) + R"(]},"paid":true,"tier":)"));
    EXPECT_THAT(json::compact(page), EndsWith(R"("last_sync":null})"));

    // A part counts in the order of the days, and says what the rest holds.
    const auto part = must(list.page(Tier::Starter, TasksPart{.offset = 1, .limit = 5}));
    // By day the tasks come as 1, 0, 2. An offset of 1 skips task 1 and leaves 0 and 2, fewer than
    // the limit of 5. The total and the days still cover the whole list, the skipped day included.
    EXPECT_THAT(json::compact(part),
                AllOf(StartsWith(R"({"tasks":[)" + task(0) + "," + task(2) + R"(],"by_date":{"2026-12-31":[)" +
                                 task(0) + "," + task(2) + "]}"),
                      EndsWith(R"("offset":1,"total":3,"days":{"2026-01-01":1,"2026-12-31":2}})")));
    // An offset past the end gives an empty part, not an error.
    EXPECT_THAT(must(list.page(Tier::Starter, TasksPart{.offset = 7, .limit = 1})).tasks, IsEmpty());
}

TEST_F(TaskListTest, RefusesADateThatDoesNotExist) {
    const auto id = add("a");
    for (const std::string date : {"2026-02-30", "tomorrow", ""}) {
        const auto expected = "invalid date '" + date + "', expected YYYY-MM-DD";
        EXPECT_EQ(error_of(list.add({.name = "b", .date = date})), expected);
        // The change is refused as a whole: the valid new name must not be taken either, as the
        // list shows afterwards.
        EXPECT_EQ(error_of(list.update({.local_id = id, .name = "b", .date = date})), expected);
    }
    EXPECT_THAT(names(), ElementsAre("a"));
}

TEST_F(TaskListTest, ChangesMadeAtTheSameTimeAreAllKept) {
    {
        // The threads join at the end of this block, so the names are read after the last change.
        std::vector<std::jthread> threads(8);
        for (auto& thread : threads) {
            // Every change reads the whole list and writes it back. If reading and writing were
            // not guarded as one step, a thread could write over another's task, and fewer than
            // eight would be left.
            thread = std::jthread([&] { must(list.update({.local_id = add("a"), .name = "b"})); });
        }
    }
    EXPECT_THAT(names(), AllOf(SizeIs(8), Each("b")));
}

TEST_F(TaskListTest, EveryTimeWrittenCanBeReadBackAlsoAtTheEndsOfTime) {
    // The cloud's clock may be anywhere; the last two are in the years 10000 and -1 once taken to UTC.
    for (const auto* cloud_time :
         {"9999-12-31T23:59:59.999999Z", "9999-12-31T23:59:59-01:00", "0000-01-01T00:00:00+01:00"}) {
        // The tasks lack a priority and a completed flag, so they also pass through the conversion
        // of older files.
        home.write("tasks/tasks.json",
                   fmt::format(R"([{{"local_id":"a","name":"old","date":"2026-03-05","updated_at":"{}"}},)"
                               R"({{"local_id":"b","name":"gone","date":"2026-03-05","updated_at":"{}"}}])",
                               cloud_time,
                               cloud_time));
        const auto edited = must(list.update({.local_id = "a", .name = "edited"}));
        must(list.remove("b"));
        const auto deleted = must(json::parse<std::map<std::string, std::string>>(file("deleted_tasks.json")));
        // The time that the update returned, the one that was stored, and the one recorded for the
        // removal.
        for (const auto& written : {edited.updated_at, stored().at(0).updated_at, std::optional(deleted.at("b"))}) {
            const auto read = parse_change_time(written);
            ASSERT_TRUE(read) << cloud_time << " gave " << written.value_or("nothing");
            // A change must not be dated before the version it replaces, or a sync would prefer
            // the cloud's. The bound is capped, because the cloud's time may lie beyond the last
            // one that can be written: 23:59:59-01:00 on the last day of 9999 is already the year
            // 10000 in UTC.
            EXPECT_GE(*read, std::min(*parse_change_time(cloud_time), kLastRfc3339Time)) << cloud_time;
        }
    }
    // A time past the end is held at the last one that has a four-digit year.
    EXPECT_EQ(format_change_time(kLastRfc3339Time + std::chrono::hours(1)), "9999-12-31T23:59:59.999999+00:00");
}

TEST_F(TaskListTest, AFileThatCannotBeReadIsNeverOverwritten) {
    // The last content has one good task and one without a name. It is refused whole, since saving
    // just the good one would lose the other.
    for (const auto* content : {"", "[{\"name\":", R"({"tasks":[]})", R"([{"name":"kept"},{"title":"no name"}])"}) {
        home.write("tasks/tasks.json", content);
        EXPECT_THAT(error_of(list.page(Tier::Pro)),
                    AllOf(StartsWith("Failed to parse "), EndsWith(" (and migration also failed)")));
        EXPECT_EQ(list.add({.name = "a"}).error().code, "load_failed");
        EXPECT_EQ(list.remove("a").error().code, "load_failed");
        // The free tier gets an empty page instead of the error, so an empty page does not show
        // that the file could be read.
        EXPECT_THAT(must(list.page(Tier::Free)).tasks, IsEmpty());
        EXPECT_EQ(file("tasks.json"), content);
    }
}

TEST_F(TaskListTest, APageReadsTheFileAgainOnceAnotherProgramHasChangedIt) {
    add("one");
    EXPECT_THAT(names(), ElementsAre("one"));
    // As a sync or another program would: a new file of the same size in its place.
    auto text = file("tasks.json");
    // The words are equally long, so the size of the file does not give the change away.
    text.replace(text.find("\"one\""), 5, "\"two\"");
    home.write("tasks/tasks.json", text);
    EXPECT_THAT(names(), ElementsAre("two"));
    add("three");
    // The addition has to start from the file as it is now; starting from an earlier reading would
    // bring "one" back.
    EXPECT_THAT(names(), ElementsAre("two", "three"));
}

TEST_F(TaskListTest, AnOlderFileIsConvertedAndKeptAside) {
    const auto* older = R"([{"local_id":"a","name":"old","priority":"High","description":null,"date":"2025-01-02"}])";
    home.write("tasks/tasks.json", older);
    // Asking for the page is enough to convert the file; no change to the list is needed.
    EXPECT_THAT(names(), ElementsAre("old"));
    EXPECT_EQ(file("tasks.json.bak"), older);
    // The conversion fills in the description and the completed flag but makes up no time of
    // change, since the older file had none.
    EXPECT_EQ(file("tasks.json"), R"([
  {
    "local_id": "a",
    "name": "old",
    "description": "",
    "priority": "high",
    "completed": false,
    "date": "2025-01-02"
  }
])");
}

TEST_F(TaskListTest, AStoredPriorityMayBeAnObjectThatNamesIt) {
    home.write("tasks/tasks.json", R"([{"name":"a","priority":{"high":null},"completed":false,"date":"2026-01-02"}])");
    EXPECT_EQ(stored().at(0).priority, Priority::High);
    // No backup means that the object form was read as it stands and not converted as an older
    // file.
    EXPECT_FALSE(platform::is_file(home / "tasks/tasks.json.bak"));
    EXPECT_EQ(error_of(json::parse<std::vector<Task>>(R"([{"priority":1}])")), "expected value at line 1 column 14");
}

// Text that is not JSON ends in the inner must(), so the result tells just whether the fields fit.
template <class Args>
Result<Args> read_args(const char* text) {
    return json::from_value<Args>(must(json::parse_json_value(text)));
}

TEST(TaskArguments, AnArrayHoldsEveryField) {
    // The priority stays as written, since reading the arguments does not interpret it.
    EXPECT_EQ(must(read_args<AddTaskArgs>(R"(["a",null,"HIGH",null])")).priority, "HIGH");
    for (const auto& [text, expected] : std::initializer_list<std::pair<const char*, const char*>>{
             {R"(["a"])", "invalid length 1, expected struct AddTaskArgs with 4 elements"},
             {R"(["a",null,null,null,null])", "invalid length 5, expected fewer elements in array"},
             {R"({"name":null})", "invalid type: null, expected a string"},
         }) {
        EXPECT_EQ(error_of(read_args<AddTaskArgs>(text)), expected) << text;
    }
    // Fields that an object may leave out must still be present in an array, as null if need be:
    // five of six are too few.
    EXPECT_EQ(error_of(read_args<UpdateTaskArgs>(R"(["id",null,null,null,null])")),
              "invalid length 5, expected struct UpdateTaskArgs with 6 elements");
    EXPECT_EQ(error_of(read_args<UpdateTaskArgs>(R"({"completed":true})")), "missing field `local_id`");
}

}  // namespace
}  // namespace tw::tasks

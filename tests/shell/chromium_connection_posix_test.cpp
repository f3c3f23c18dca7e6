/*
 * Runs a Connection against a small Python program that takes the browser's place, reading
 * commands from descriptor 3 and writing answers and events to descriptor 4, each ended by a zero
 * byte. Callbacks hand what arrives to promises, and the tests wait on the futures. The waits have
 * no time limit, so an answer that never comes would hang the test.
 */
#include <gtest/gtest.h>

#include <future>

#include "shell/chromium/connection.h"
#include "support/results.h"

namespace tw::shell::chromium {
namespace {

using test::must;

/// A browser that greets with an event, echoes each command, fails "Fail" and ends at "Quit".
constexpr auto kStandIn = R"(
import json, os
def send(message): os.write(4, json.dumps(message).encode() + b"\0")
send({"method": "Stand.hello", "params": {"n": 1}, "sessionId": "S"})
pending = b""
while chunk := os.read(3, 65536):
    *messages, pending = (pending + chunk).split(b"\0")
    for message in map(json.loads, messages):
        if message["method"] == "Quit": os._exit(0)
        if message["method"] == "Fail": send({"id": message["id"], "error": {"code": -32000, "message": "no such thing"}})
        else: send({"id": message["id"], "result": {"echo": message["params"], "session": message.get("sessionId")}})
)";

/// Sends a command; its answer is waited for with the future.
std::future<Answer> ask(Connection& connection, std::string_view method, json::Value params, std::string session = {}) {
    // The promise is shared with the callback because the answer may come after this function has
    // returned.
    auto answered = std::make_shared<std::promise<Answer>>();
    connection.send(
        method, std::move(params), session, [answered](Answer answer) { answered->set_value(std::move(answer)); });
    return answered->get_future();
}

Answer call(Connection& connection, std::string_view method, json::Value params, std::string session = {}) {
    return ask(connection, method, std::move(params), std::move(session)).get();
}

// Carries the first event and the end of the connection from the callbacks to the waiting test.
struct Heard {
    std::promise<Event> first_event;
    std::promise<void> end;
};

TEST(ChromiumConnection, AnswersCommandsAndPassesEventsOn) {
    auto heard = std::make_shared<Heard>();
    Connection connection(
        must(platform::BrowserProcess::start({.program = "python3", .args = {"-c", kStandIn}})),
        [heard, once = std::make_shared<std::once_flag>()](Event event) {
            // A promise throws when it is set a second time, so later events are dropped here.
            std::call_once(*once, [&] { heard->first_event.set_value(std::move(event)); });
        },
        [heard] { heard->end.set_value(); });

    const auto event = heard->first_event.get_future().get();
    EXPECT_EQ(event.method, "Stand.hello");
    EXPECT_EQ(event.params, json::Value({{"n", 1}}));
    EXPECT_EQ(event.session, "S");

    const auto echoed = must(call(connection, "Page.navigate", {{"url", "https://tidewell.localhost/"}}, "S"));
    EXPECT_EQ(json::compact(echoed), R"({"echo":{"url":"https://tidewell.localhost/"},"session":"S"})");
    EXPECT_EQ(test::error_of(call(connection, "Fail", {})), "Fail: no such thing");

    // Quit gets no answer, as the program exits at once. Waiting for the end callback makes sure
    // that the next command meets a connection that has ended, and that command must still be
    // answered, with an error.
    connection.send("Quit", {});
    heard->end.get_future().get();
    EXPECT_EQ(test::error_of(call(connection, "Page.reload", {})), "Page.reload: the browser has ended");
}

TEST(ChromiumConnection, GivesEachOfSeveralCommandsInFlightItsOwnAnswer) {
    Connection connection(
        must(platform::BrowserProcess::start({.program = "python3", .args = {"-c", kStandIn}})), [](Event) {}, [] {});

    auto first = ask(connection, "Page.enable", {{"n", 1}}, "S");
    auto failing = ask(connection, "Fail", {});
    auto last = ask(connection, "Runtime.enable", {{"n", 3}});
    // The last answer is awaited first, though the program replies in order, so each reply must
    // find its command by id. The null shows that an empty session is not sent as an empty string.
    EXPECT_EQ(json::compact(must(last.get())), R"({"echo":{"n":3},"session":null})");
    EXPECT_EQ(test::error_of(failing.get()), "Fail: no such thing");
    EXPECT_EQ(json::compact(must(first.get())), R"({"echo":{"n":1},"session":"S"})");
    connection.send("Quit", {});
}

}  // namespace
}  // namespace tw::shell::chromium

/*
 * Feeds PageContexts the reports of script contexts that a browser would send, and checks whom it
 * then accepts as a caller. A context counts when it has the relay's name and sits in the main
 * frame, so set_main_frame has to come before a call can be accepted. Callers are looked up by id,
 * apart from the one current context.
 */
#include <gtest/gtest.h>

#include "base/json.h"
#include "shell/chromium/page_contexts.h"

namespace tw::shell::chromium {
namespace {

constexpr auto kMainFrame = "MAIN";

// An empty name makes the page's default world, any other name an isolated one.
json::Value context(std::int64_t id, std::string_view origin, std::string_view name, std::string_view frame) {
    return {{"id", id},
            {"origin", origin},
            {"name", name},
            {"uniqueId", fmt::format("unique-{}", id)},
            {"auxData",
             {{"isDefault", name.empty()}, {"type", name.empty() ? "default" : "isolated"}, {"frameId", frame}}}};
}

// A refused caller becomes a text that no origin equals, so one comparison covers both outcomes.
std::string origin_of_caller(const PageContexts& contexts, std::int64_t id) {
    const auto caller = contexts.caller(id);
    return caller ? caller->origin : "(refused)";
}

TEST(ChromiumPageContexts, OnlyTheRelaysWorldInTheMainFrameMayCall) {
    PageContexts contexts("relay");
    contexts.set_main_frame(kMainFrame);
    contexts.created(context(1, "https://tidewell.localhost", "", kMainFrame));
    contexts.created(context(2, "https://tidewell.localhost", "relay", kMainFrame));
    contexts.created(context(3, "https://tidewell.localhost", "relay", "FRAME"));
    contexts.created(context(4, "https://tidewell.localhost", "other", kMainFrame));

    EXPECT_EQ(origin_of_caller(contexts, 1), "(refused)");  // The page's own world.
    EXPECT_EQ(origin_of_caller(contexts, 2), "https://tidewell.localhost");
    EXPECT_EQ(origin_of_caller(contexts, 3), "(refused)");  // A frame, even of the same origin.
    EXPECT_EQ(origin_of_caller(contexts, 4), "(refused)");
    EXPECT_EQ(origin_of_caller(contexts, 9), "(refused)");  // Never reported.
    // Context 4 came later and is in the main frame too, but its name keeps it from becoming the
    // current one.
    EXPECT_EQ(contexts.current()->unique_id, "unique-2");

    // What only tells of a user's gesture may come from the relay's world of any frame.
    EXPECT_FALSE(contexts.in_relay_world(1));
    EXPECT_TRUE(contexts.in_relay_world(2));
    EXPECT_TRUE(contexts.in_relay_world(3));
    EXPECT_FALSE(contexts.in_relay_world(4));
    contexts.destroyed(3);
    EXPECT_FALSE(contexts.in_relay_world(3));
}

TEST(ChromiumPageContexts, ACallerKeepsTheOriginOfItsOwnDocument) {
    PageContexts contexts("relay");
    contexts.set_main_frame(kMainFrame);
    contexts.created(context(2, "https://tidewell.localhost", "relay", kMainFrame));
    // The next document, from the gateway, while the one being left may still call.
    contexts.created(context(5, "http://127.0.0.1:28789", "relay", kMainFrame));
    EXPECT_EQ(origin_of_caller(contexts, 2), "https://tidewell.localhost");
    EXPECT_EQ(origin_of_caller(contexts, 5), "http://127.0.0.1:28789");
    // The newer document is the current one, yet context 2 still answers with its own origin until
    // it is destroyed.
    EXPECT_EQ(contexts.current()->origin, "http://127.0.0.1:28789");

    contexts.destroyed(2);
    EXPECT_EQ(origin_of_caller(contexts, 2), "(refused)");
    contexts.cleared();
    EXPECT_EQ(origin_of_caller(contexts, 5), "(refused)");
    EXPECT_FALSE(contexts.current());
}

TEST(ChromiumPageContexts, NothingCallsBeforeTheMainFrameIsKnown) {
    PageContexts contexts("relay");
    // The frame id is empty on purpose: a main frame that is not yet set must not match it.
    contexts.created(context(2, "https://tidewell.localhost", "relay", ""));
    EXPECT_EQ(origin_of_caller(contexts, 2), "(refused)");
}

}  // namespace
}  // namespace tw::shell::chromium

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "shell/chromium/event_loop.h"

namespace tw::shell::chromium {
namespace {

using std::chrono::milliseconds;

TEST(ChromiumEventLoop, RunUntilDoesPostedWorkUntilItsConditionHoldsAndKeepsAQuitForRun) {
    EventLoop loop;
    std::vector<int> done;
    // Posted from elsewhere, as the browser's answers are, with a quit among them.
    std::jthread poster([&loop, &done, sender = loop.sender()] {
        sender.post([&done] { done.push_back(1); });
        loop.quit();
        sender.post([&done] { done.push_back(2); });
        sender.post([&done] { done.push_back(3); });
    });
    poster.join();

    EXPECT_TRUE(loop.run_until([&] { return done.size() == 2; }, milliseconds(5000)));
    EXPECT_EQ(done, (std::vector<int>{1, 2}));
    // The quit ends the next run before the work that is left.
    loop.run();
    EXPECT_EQ(done.size(), 2U);
    loop.run_until([&] { return done.size() == 3; }, milliseconds(5000));
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
}

TEST(ChromiumEventLoop, RunUntilGivesUpAtItsLimit) {
    EventLoop loop;
    EXPECT_TRUE(loop.run_until([] { return true; }, milliseconds(0)));
    EXPECT_FALSE(loop.run_until([] { return false; }, milliseconds(20)));
}

}  // namespace
}  // namespace tw::shell::chromium

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <thread>

#include "app/panic.h"
#include "support/temp_home.h"

namespace tw::app {
namespace {

using testing::ContainsRegex;

TEST(PanicDeathTest, AnExceptionThatEscapesAnyThreadIsLoggedInsteadOfPrinted) {
    const test::TempHome home;
    EXPECT_EXIT(
        {
            install_panic_hook();
            std::thread([] { throw std::runtime_error("lost in a thread"); }).join();
        },
        testing::KilledBySignal(SIGABRT),
        "^$");
    EXPECT_THAT(home.log(),
                ContainsRegex(R"(^\[[0-9]+\] PANIC at an unknown location: lost in a thread \(backtrace disabled)"));
}

}  // namespace
}  // namespace tw::app

#include "app/panic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <thread>

#include "support/temp_home.h"

namespace tw::app {
namespace {

using testing::ContainsRegex;
using testing::EndsWith;

TEST(Panic, TheMessageIsTheTextThatWasThrownWhateverItsType) {
    const test::TempHome home;
    const std::vector<std::pair<std::exception_ptr, std::string>> cases = {
        {std::make_exception_ptr(std::runtime_error("no such row")), "no such row"},
        {std::make_exception_ptr(std::string("an owned text")), "an owned text"},
        {std::make_exception_ptr("a fixed text"), "a fixed text"},
        {std::make_exception_ptr(static_cast<const char*>(nullptr)), "<non-string panic payload>"},
        {std::make_exception_ptr(7), "<non-string panic payload>"},
    };
    for (const auto& [thrown, message] : cases) {
        EXPECT_EQ(log_panic(thrown, std::source_location::current()), message);
        EXPECT_THAT(home.log(), EndsWith(": " + message + " (backtrace disabled in release builds)\n"));
    }
}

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
                ContainsRegex(R"(^\[[0-9]+\] PANIC at [^ ]+:[0-9]+:[0-9]+: lost in a thread \(backtrace disabled)"));
}

}  // namespace
}  // namespace tw::app

#include "app/panic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/temp_home.h"

namespace tw::app {
namespace {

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

}  // namespace
}  // namespace tw::app

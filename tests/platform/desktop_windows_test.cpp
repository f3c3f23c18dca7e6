/*
 * Checks that the system reports a work area of positive size and that starting a colour scheme
 * watch gives null.
 */
#include <gtest/gtest.h>

#include "platform/desktop.h"

namespace tw::platform {
namespace {

TEST(WindowsDesktop, TheWorkAreaComesFromTheSystemAndTheBrowserFollowsTheColorSchemeItself) {
    const auto area = work_area();
    ASSERT_TRUE(area);
    EXPECT_GT(area->width, 0);
    EXPECT_GT(area->height, 0);
    EXPECT_EQ(ColorSchemeWatch::start([](bool) {}), nullptr);
}

}  // namespace
}  // namespace tw::platform

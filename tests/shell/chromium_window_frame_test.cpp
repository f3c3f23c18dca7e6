/*
 * Checks the arithmetic that places and sizes the window: centring it in the work area, reading
 * that area from a JSON array, and raising bounds that are too small. Input that cannot be used
 * gives no value instead of a guess.
 */
#include <gtest/gtest.h>

#include "shell/chromium/window_frame.h"

namespace tw::shell::chromium {
namespace {

using json::Value;

TEST(ChromiumWindowFrame, TheWindowOpensInTheMiddleOfTheWorkAreaAndNeverBeyondItsCorner) {
    struct Case {
        platform::ScreenArea area;
        Value bounds;
        Value centred;
    };
    // In the second case left is 48 + (1552 - 1200) / 2 = 224 and top is 30 + (970 - 876) / 2 =
    // 77. In the third the window is larger than the area, so both would be negative and stay at
    // the corner.
    const std::vector<Case> cases{
        {{0, 0, 1600, 1000}, {{"width", 1200}, {"height", 876}}, {{"left", 200}, {"top", 62}}},
        // A task bar on the left and one at the top.
        {{48, 30, 1552, 970}, {{"width", 1200}, {"height", 876}}, {{"left", 224}, {"top", 77}}},
        {{0, 0, 1024, 768}, {{"width", 1216}, {"height", 900}}, {{"left", 0}, {"top", 0}}},
    };
    for (const auto& [area, bounds, expected] : cases) {
        EXPECT_EQ(centred(area, bounds), expected) << bounds;
    }
}

TEST(ChromiumWindowFrame, TheScreenAreaIsReadFromWhatThePageShows) {
    EXPECT_EQ(screen_area(Value::array({0, 25, 1600, 975}))->top, 25);
    for (const auto& shown : {Value::array({0, 0, 1600}),
                              Value::array({0, 0, "wide", 900}),
                              Value::array({0, 0, 0, 0}),
                              Value("1600x1000")}) {
        EXPECT_FALSE(screen_area(shown)) << shown;
    }
}

TEST(ChromiumWindowFrame, AResizeBelowTheLeastSizeIsAnsweredWithBoundsThatHoldIt) {
    const Value small{{"width", 500}, {"height", 380}};
    // The frame text gives what is added to the least width and height: 800 + 0 and 560 + 56 =
    // 616.
    EXPECT_EQ(holding_least_size(small, "0 56", 800, 560), (Value{{"width", 800}, {"height", 616}}));
    EXPECT_EQ(holding_least_size({{"width", 900}, {"height", 380}}, "0 56", 800, 560),
              (Value{{"width", 900}, {"height", 616}}));
    // Bounds of exactly the least size need no answer.
    EXPECT_EQ(holding_least_size({{"width", 800}, {"height", 616}}, "0 56", 800, 560), std::nullopt);
    for (const auto* frame : {"", "0", "0 56 1", "-5 0", "a b", "0 99999"}) {
        EXPECT_EQ(holding_least_size(small, frame, 800, 560), std::nullopt) << frame;
    }
}

}  // namespace
}  // namespace tw::shell::chromium

/*
 * Checks which window backend is chosen for a system and the environment, and the origin under
 * which each serves the web interface.
 */
#include "shell/backend.h"

#include <gtest/gtest.h>

#include "platform/environment.h"
#include "support/temp_home.h"

namespace tw::shell {
namespace {

using platform::System;

TEST(Backend, TidewellWindowChoosesOnLinux) {
    const test::TempHome home;
    EXPECT_EQ(window_backend(System::Linux), Backend::WebKit);
    // A blank value counts as not set and gives the default.
    for (const auto& [value, expected] :
         {std::pair{"webkit", Backend::WebKit}, {"chromium", Backend::Chromium}, {" ", Backend::WebKit}}) {
        platform::set_env("TIDEWELL_WINDOW", value);
        EXPECT_EQ(window_backend(System::Linux), expected) << value;
    }
    // Case matters, and a name that isn't known is an error, not a silent default.
    platform::set_env("TIDEWELL_WINDOW", "Chromium");
    EXPECT_EQ(window_backend(System::Linux).error().text,
              "TIDEWELL_WINDOW=Chromium names no window: it is \"webkit\" (the default) or \"chromium\"");
    // The variable still holds the value refused above, so this shows that Windows doesn't look at
    // it.
    EXPECT_EQ(window_backend(System::Windows), Backend::Chromium);
}

TEST(Backend, EachHasItsOwnWebUiOrigin) {
    EXPECT_EQ(web_ui_origin(Backend::WebKit), "tidewell://localhost");
    EXPECT_EQ(web_ui_origin(Backend::Chromium), "https://tidewell.localhost");
}

}  // namespace
}  // namespace tw::shell

/*
 * Checks that first_icon goes by a file's leading bytes, not its name, and takes the first match
 * in the order given.
 */
#include <gtest/gtest.h>

#include "shell/chromium/window_icon.h"
#include "support/temp_home.h"

namespace tw::shell::chromium {
namespace {

using namespace std::string_literals;

TEST(ChromiumWindowIcon, IsTheFirstCandidateThatIsAnImage) {
    const test::TempHome home;
    const auto fake = home.write("icons/icon.png", "not an image");
    const auto ico = home.write("icon.ico", "\0\0\1\0rest"s);
    const auto png = home.write("icon.png", "\x89PNG\r\n\x1a\nrest"s);

    // The missing file and the text named icon.png are passed over; the ICO wins over the PNG
    // because it comes earlier.
    const std::vector<Path> candidates{home / "missing.png", fake, ico, png};
    const auto icon = first_icon(candidates);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->content_type, "image/x-icon");
    EXPECT_EQ(icon->bytes, "\0\0\1\0rest"s);

    const std::vector<Path> no_images{home / "missing.png", fake};
    EXPECT_FALSE(first_icon(no_images));
}

}  // namespace
}  // namespace tw::shell::chromium

#include "workspace_sync/cursor.h"

#include "support/results.h"
#include "support/temp_home.h"

namespace tw::workspace_sync {
namespace {

TEST(Cursor, MovesOnlyForwardAndKeepsOtherUsers) {
    const test::TempHome home;
    const auto file = home.write("workspace/cursor.json", R"({"version":7,"cursors":{"b":5}})");
    save_cursor(home.path(), "a", 10);
    save_cursor(home.path(), "a", 9);
    save_cursor(home.path(), "c", 0);
    save_cursor(home.path(), "", 3);
    EXPECT_EQ(test::must(platform::read_file(file)),
              "{\n  \"version\": 1,\n  \"cursors\": {\n    \"a\": 10,\n    \"b\": 5\n  }\n}");
    EXPECT_EQ(load_cursor(home.path(), "b"), 5);
    EXPECT_EQ(load_cursor(home.path(), "c"), std::nullopt);

    home.write("workspace/cursor.json", "{");
    EXPECT_EQ(load_cursor(home.path(), "b"), std::nullopt);
    EXPECT_FALSE(platform::path_exists(file));
}

}  // namespace
}  // namespace tw::workspace_sync

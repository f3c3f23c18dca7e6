/*
 * Checks on real directory trees that a path is judged by the place its symbolic links lead to,
 * even where the target is missing or the home itself is a link.
 */
#include "support/results.h"
#include "support/temp_home.h"
#include "tools/path_guard.h"

namespace tw::tools {
namespace {

using std::filesystem::create_symlink;

TEST(PathGuard, JudgesALinkByWhereItLeads) {
    const test::TempHome home;
    home.write("Documents/a.txt", "");
    home.write("private/key", "");
    create_symlink("a.txt", home / "Documents/inward");
    create_symlink(home / "private", home / "Documents/outward");
    create_symlink(home / "private/new", home / "Documents/dangling");
    create_symlink("loop", home / "Documents/loop");

    EXPECT_TRUE(assert_path_allowed(home / "Documents/inward", Quoting::Plain));
    // By its text "outward/../x" would be Documents/x, but through the link it is x in the home.
    // "dangling" is refused although private/new is missing, since a write through it would create
    // a file there.
    for (const char* name : {"outward/new/er/x", "outward/../x", "dangling", "dangling/", "dangling/./x", "loop"}) {
        EXPECT_FALSE(assert_path_allowed(home / "Documents" / name, Quoting::Plain)) << name;
    }
    EXPECT_EQ(test::error_of(assert_path_allowed(home / "Documents/outward/key", Quoting::Plain)),
              "path " + to_text(canonical(home / "private/key")) +
                  " is outside the allowed paths (Documents, Desktop, Downloads, TW workspace)");
}

TEST(PathGuard, AllowsAMissingRootInALinkedHome) {
    const test::TempHome home;
    home.write("real/.profile", "");
    create_symlink("real", home / "linked");
    // The root has no Documents folder yet, so its resolved form must come from the linked home
    // above it.
    platform::set_env("HOME", to_text(home / "linked"));
    EXPECT_TRUE(assert_path_allowed(home / "linked/Documents/a.txt", Quoting::Plain));
}

}  // namespace
}  // namespace tw::tools

/*
 * Checks that a profile folder's lock has one holder at a time and that the key made from a
 * folder's path is stable and well formed. A lock that someone else holds comes back as a null
 * pointer in a successful result, while a folder that cannot be made is a failed result. Each test
 * works in a TempHome of its own.
 */
#include "platform/instance.h"

#include "platform/process.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::platform {
namespace {

using test::must;

/// A program that runs for long, as this system has it.
Command sleeper() {
    if (kSystem == System::Windows) return {.program = must(sibling_program("tw_test_child")), .args = {"sleep"}};
    return {.program = "sleep", .args = {"60"}};
}

TEST(ProfileLock, HasOneHolderAtATimeAndGoesWithIt) {
    const test::TempHome home;
    const auto folder = home / "new/profile";
    auto first = must(ProfileLock::take(folder));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(is_file(folder / to_path(kProfileLockName)));
    EXPECT_EQ(must(ProfileLock::take(folder)), nullptr);
    EXPECT_NE(must(ProfileLock::take(home / "other")), nullptr);

    first.reset();
    EXPECT_NE(must(ProfileLock::take(folder)), nullptr);
}

TEST(ProfileLock, IsNotKeptByAChildThatOutlivesTheHolder) {
    const test::TempHome home;
    auto lock = must(ProfileLock::take(home.path()));
    const auto child = must(Process::start(sleeper()));
    // The child was started while the lock was held, so a handle that it had inherited would keep
    // the folder locked past this reset.
    lock.reset();
    EXPECT_NE(must(ProfileLock::take(home.path())), nullptr);
    child->kill();
}

TEST(ProfileLock, AFolderThatCannotBeMadeIsAnError) {
    const test::TempHome home;
    // A plain file stands where a parent folder is needed.
    const auto file = home.write("file", "");
    EXPECT_FALSE(ProfileLock::take(file / "profile"));
}

TEST(ProfileKey, IsTheSameForTheSameFolderOnlyAndFitsTheSessionBus) {
    const test::TempHome home;
    const auto key = profile_key(home / "a");
    EXPECT_EQ(profile_key(home / "a"), key);
    EXPECT_NE(profile_key(home / "b"), key);
    // Google Test's regular expressions on Windows know no classes.
    const std::string prefix = "com.velmoracloud.tidewell.Profile";
    ASSERT_THAT(key, testing::StartsWith(prefix));
    const auto hash = key.substr(prefix.size());
    EXPECT_EQ(hash.size(), 16U);
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
}  // namespace tw::platform

/*
 * Lowers this process's soft limit on open files, checks that raising it reaches the hard limit,
 * and puts the old values back.
 */
#include <sys/resource.h>

#include "platform/system.h"
#include "support/results.h"

namespace tw::platform {
namespace {

TEST(OpenFilesLimit, IsRaisedToTheHardLimit) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit lowered = before;
    // setrlimit refuses a soft limit above the hard one.
    lowered.rlim_cur = std::min<rlim_t>(before.rlim_max, 64);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);

    EXPECT_EQ(test::must(raise_open_files_limit()), before.rlim_max);
    rlimit after{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
}

}  // namespace
}  // namespace tw::platform

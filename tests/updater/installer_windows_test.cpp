#include "platform/system.h"
#include "support/results.h"
#include "support/temp_home.h"
#include "updater/installer.h"

namespace tw::updater {
namespace {

using test::error_of;
using test::must;

TEST(Installer, RunsInPassiveModeAndIsBelievedOnlyWhenItSucceeds) {
    const test::TempHome home;
    const auto program = must(platform::read_file(must(platform::sibling_program("tw_test_child"))));
    platform::set_env("TW_INSTALLER_LOG", to_text(home / "log"));
    platform::set_env("TW_INSTALLER_CODE", "0");
    must(run_installer(program, {}));
    EXPECT_EQ(must(platform::read_file(home / "log")), "/passive /norestart");

    platform::set_env("TW_INSTALLER_CODE", "1603");
    EXPECT_EQ(error_of(run_installer(program, {})), "the installer ended with code 1603");
    EXPECT_EQ(error_of(run_installer("#!/bin/sh", {})), "the update is not a Windows installer");
}

}  // namespace
}  // namespace tw::updater

#include "platform/system.h"
#include "support/results.h"
#include "support/temp_home.h"
#include "updater/installer.h"

namespace tw::updater {
namespace {

using test::error_of;
using test::must;

TEST(Installer, RefusesAnythingButAnMsiPackageBeforeRunningIt) {
    const test::TempHome home;
    const auto program = must(platform::read_file(must(platform::sibling_program("tw_test_child"))));
    for (const auto& package : {program, std::string("#!/bin/sh\n"), std::string()}) {
        EXPECT_EQ(error_of(run_installer(package, {})), "the update is not a Windows Installer package");
    }
}

TEST(Installer, AFailureOfMsiexecIsAnErrorThatSaysWhatItMeans) {
    const test::TempHome home;
    const std::string broken = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 and nothing that a package holds";
    // Windows calls it an invalid package, Wine a failed function.
    EXPECT_THAT(
        error_of(run_installer(broken, {})),
        testing::AnyOf("the installer ended with code 1620: the package is not a valid Windows Installer package",
                       "the installer ended with code 1627: the installation failed while it ran"));
}

}  // namespace
}  // namespace tw::updater

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/results.h"
#include "support/temp_home.h"
#include "updater/installer.h"

namespace tw::updater {
namespace {

using test::error_of;
using test::must;
using testing::StartsWith;

TEST(Installer, RefusesAnythingButAnMsiPackageBeforeRunningIt) {
    const test::TempHome home;
    const auto program = must(platform::read_file(must(platform::sibling_program("tw_test_child"))));
    for (const auto& package : {program, std::string("#!/bin/sh\n"), std::string()}) {
        EXPECT_EQ(error_of(run_installer(package, {})), "the update is not a Windows Installer package");
    }
}

const std::string kBroken = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 and nothing that a package holds";

/// The log that a failure names, which is removed with its folder.
Path log_named_in(const std::string& error) {
    constexpr std::string_view kLogIs = "; its log is ";
    const auto at = error.find(kLogIs);
    if (at == std::string::npos) return {};
    return to_path(error.substr(at + kLogIs.size()));
}

TEST(Installer, AFailureOfMsiexecIsAnErrorThatSaysWhatItMeansAndKeepsItsLogAndThePackage) {
    const test::TempHome home;
    const auto error = error_of(run_installer(kBroken, {}));
    // Windows calls it an invalid package, Wine a failed function.
    EXPECT_THAT(
        error,
        testing::AnyOf(
            StartsWith("the installer ended with code 1620: the package is not a valid Windows Installer package"),
            StartsWith("the installer ended with code 1627: the installation failed while it ran")));
    const auto log = log_named_in(error);
    ASSERT_FALSE(log.empty()) << error;
    // Wine's msiexec writes nothing into it for a package that it cannot open.
    EXPECT_TRUE(platform::is_file(log));
    EXPECT_EQ(must(platform::read_file(log.parent_path() / "Tidewell-setup.msi")), kBroken);
    must(platform::remove_tree(log.parent_path()));
}

TEST(Installer, RunsTheSystemsMsiexecWhateverPathSays) {
    const test::TempHome home;
    // It would report any package installed.
    const auto impostor = home / "bin/msiexec.exe";
    must(platform::create_folders(impostor.parent_path()));
    must(platform::copy_new_file(must(platform::sibling_program("tw_test_child")), impostor));
    platform::set_env("PATH", to_text(impostor.parent_path()));

    const auto error = error_of(run_installer(kBroken, {}));
    EXPECT_THAT(error, StartsWith("the installer ended with code 162"));
    if (const auto log = log_named_in(error); !log.empty()) must(platform::remove_tree(log.parent_path()));
}

}  // namespace
}  // namespace tw::updater

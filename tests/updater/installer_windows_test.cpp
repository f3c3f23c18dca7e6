#include "platform/environment.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/results.h"
#include "support/temp_home.h"
#include "updater/installer.h"

namespace tw::updater {
namespace {

using namespace std::chrono_literals;
using test::error_of;
using test::must;
using testing::AnyOf;
using testing::StartsWith;

TEST(Installer, RefusesAnythingButAnMsiPackageBeforeSavingIt) {
    const test::TempHome home;
    const auto program = must(platform::read_file(must(platform::sibling_program("tw_test_child"))));
    for (const auto& package : {program, std::string("#!/bin/sh\n"), std::string()}) {
        EXPECT_EQ(error_of(prepare_install(package, "1.3.0")), "the update is not a Windows Installer package");
    }
}

const std::string kBroken = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 and nothing that a package holds";

/// Runs the step here, without waiting for this process, which its plan names, and takes what it recorded.
InstallOutcome install_here(const test::TempHome& home, const std::string& package) {
    const auto pending = must(prepare_install(package, "1.3.0"));
    const auto outcome_file = home / "last-update.json";
    const auto step = must(prepare_step(pending, {.outcome_file = outcome_file}));
    EXPECT_EQ(step.parent_path(), pending.folder);
    EXPECT_EQ(run_install_step(pending.folder, {.wait_for_exit = 0ms}), EXIT_SUCCESS);
    auto outcome = must(take_install_outcome(outcome_file));
    EXPECT_FALSE(must(take_install_outcome(outcome_file)));
    return outcome.value_or(InstallOutcome());
}

TEST(Installer, AFailureOfMsiexecIsRecordedWithWhatItMeansAndKeepsItsLogAndThePackage) {
    const test::TempHome home;
    const auto outcome = install_here(home, kBroken);
    EXPECT_EQ(outcome.result, "failed");
    // Windows calls it an invalid package, Wine a failed function.
    EXPECT_THAT(outcome.message,
                AnyOf(StartsWith("The update to Tidewell 1.3.0 was not installed: the installer ended with code 1620: "
                                 "the package is not a valid Windows Installer package."),
                      StartsWith("The update to Tidewell 1.3.0 was not installed: the installer ended with code 1627: "
                                 "the installation failed while it ran.")));
    const auto log = to_path(outcome.log);
    // Wine's msiexec writes nothing into it for a package that it cannot open.
    EXPECT_TRUE(platform::is_file(log)) << outcome.message;
    EXPECT_THAT(outcome.message, testing::EndsWith(fmt::format(" Its log is {}.", outcome.log)));
    EXPECT_EQ(must(platform::read_file(log.parent_path() / "Tidewell-setup.msi")), kBroken);
    // The copy of Tidewell that ran the step goes once the outcome has been read.
    EXPECT_FALSE(platform::path_exists(log.parent_path() / to_path(kStepProgram)));
    must(platform::remove_tree(log.parent_path()));
}

TEST(Installer, RunsTheSystemsMsiexecWhateverPathSays) {
    const test::TempHome home;
    // It would report any package installed.
    const auto impostor = home / "bin/msiexec.exe";
    must(platform::create_folders(impostor.parent_path()));
    must(platform::copy_new_file(must(platform::sibling_program("tw_test_child")), impostor));
    platform::set_env("PATH", to_text(impostor.parent_path()));

    const auto outcome = install_here(home, kBroken);
    EXPECT_THAT(outcome.message, testing::HasSubstr("the installer ended with code 162"));
    if (!outcome.log.empty()) must(platform::remove_tree(to_path(outcome.log).parent_path()));
}

}  // namespace
}  // namespace tw::updater

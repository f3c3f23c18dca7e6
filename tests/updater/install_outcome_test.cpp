/*
 * Checks how the exit code and log of msiexec become an outcome for the user, and how the recorded
 * outcome is read back. judge_installation() turns version, code, log text and log path into a
 * result, a message and the log to keep. The caller adds the package's folder and writes the
 * outcome as JSON, and take_install_outcome() reads that record once and clears up the folder it
 * names. The first test covers the judgement alone, the second the whole round on real files.
 */
#include "updater/install_outcome.h"

#include "platform/files.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::updater {
namespace {

using test::must;

/// As Windows Installer writes a verbose log when a running program holds one of the files that it replaces.
constexpr std::string_view kLogOfARestart =
    "=== Verbose logging started: 30/12/2026  08:00:00  Build type: SHIP UNICODE 5.00.10011.00 ===\r\n"
    "MSI (s) (D8:5C) [08:00:01:100]: Doing action: InstallValidate\r\n"
    "Property(S): REBOOTPROMPT = S\r\n"
    "Info 1603. The file C:\\Tidewell\\Tidewell.exe is being held in use by the following process: Name: Tidewell, "
    "Id: 4242.\r\n"
    "MSI (s) (D8:5C) [08:00:02:200]: Scheduling file 'C:\\Tidewell\\Tidewell.exe' for deletion during post-reboot\r\n"
    "Info 1603. The file C:\\Tidewell\\Tidewell.exe is being held in use by the following process: Name: Tidewell, "
    "Id: 4242.\r\n"
    "MSI (s) (D8:5C) [08:00:03:300]: Product: Tidewell -- Installation completed successfully.\r\n"
    "MSI (s) (D8:5C) [08:00:03:400]: Windows Installer requires a system restart. Product Name: Tidewell.\r\n";

/// The same text as Windows Installer writes it when it was started with Unicode arguments.
std::string in_utf16(std::string_view text) {
    // Starts with the byte order mark of little-endian UTF-16, then follows each byte with a zero:
    // "MS" becomes FF FE 4D 00 53 00. This holds for ASCII text, which is all that the log above
    // contains.
    std::string wide = "\xFF\xFE";
    for (const char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

// The text of the log is passed in beside its path, so no file is opened here; the path serves for
// the message and the outcome.
TEST(InstallOutcome, SaysWhatMsiexecsCodeMeansAndNeverCallsARestartOfWindowsAPlainSuccess) {
    const auto log = to_path("C:/Temp/tidewell-update-1/Tidewell-setup.log");
    // What is left of the log above: the "Info 1603" line stands there twice and is told once, the
    // "MSI (s) ..." prefixes are cut off, and the REBOOTPROMPT property is passed over although
    // its name contains "REBOOT".
    const std::string restart_lines =
        " The installer's log says: Info 1603. The file C:\\Tidewell\\Tidewell.exe is being held in use by the "
        "following "
        "process: Name: Tidewell, Id: 4242. | Scheduling file 'C:\\Tidewell\\Tidewell.exe' for deletion during "
        "post-reboot | Windows Installer requires a system restart. Product Name: Tidewell. Its log is "
        "C:/Temp/tidewell-update-1/Tidewell-setup.log.";
    // Code 0 is a plain success even with a log that speaks of a restart, and keeps no log. Codes
    // 3010 and 1641 both mean installed with a restart due, and the UTF-16 log of the second must
    // give the same words as the first. For 1603 the line with "Return value 3" is picked and the
    // rollback line after it is not. Code 77 has no known meaning and its log is empty, so both of
    // those parts drop out of the message.
    const std::tuple<int, std::string, std::string, std::string, std::string> cases[] = {
        {0, std::string(kLogOfARestart), "installed", "Tidewell 1.3.0 is installed.", ""},
        {3010,
         std::string(kLogOfARestart),
         "restart-windows",
         "Tidewell 1.3.0 is installed; Windows must restart to finish." + restart_lines,
         to_text(log)},
        {1641,
         in_utf16(kLogOfARestart),
         "restart-windows",
         "Tidewell 1.3.0 is installed; Windows must restart to finish." + restart_lines,
         to_text(log)},
        {1603,
         "Action ended 08:00:03: InstallFinalize. Return value 3.\r\nAction start 08:00:04: Rollback.\r\n",
         "failed",
         "The update to Tidewell 1.3.0 was not installed: the installer ended with code 1603: a fatal error ended the "
         "installation. The installer's log says: Action ended 08:00:03: InstallFinalize. Return value 3. Its log is "
         "C:/Temp/tidewell-update-1/Tidewell-setup.log.",
         to_text(log)},
        {1602,
         "Property(S): REBOOT = ReallySuppress\r\nMSI (c) (0C:10) [08:00:05:000]: User cancelled: the Cancel button of "
         "the "
         "reboot dialog\r\n",
         "failed",
         "The update to Tidewell 1.3.0 was not installed: the installer ended with code 1602: the installation was "
         "cancelled. The installer's log says: User cancelled: the Cancel button of the reboot dialog. Its log is "
         "C:/Temp/tidewell-update-1/Tidewell-setup.log.",
         to_text(log)},
        {77,
         "",
         "failed",
         "The update to Tidewell 1.3.0 was not installed: the installer ended with code 77. Its log is "
         "C:/Temp/tidewell-update-1/Tidewell-setup.log.",
         to_text(log)},
    };
    for (const auto& [code, log_text, result, message, kept_log] : cases) {
        const auto outcome = judge_installation("1.3.0", code, log_text, log);
        EXPECT_EQ(outcome.result, result) << code;
        EXPECT_EQ(outcome.message, message) << code;
        EXPECT_EQ(outcome.log, kept_log) << code;
    }
}

TEST(InstallOutcome, IsTakenOnceWithThePackagesFolderUnlessItKeepsTheLog) {
    const test::TempHome home;
    const auto record = home / "last-update.json";
    const auto installed = home.write("tidewell-update-a/Tidewell-install.exe", "step");
    const auto failed_log = home.write("tidewell-update-b/Tidewell-setup.log", "Return value 3.");
    const auto failed_step = home.write("tidewell-update-b/Tidewell-install.exe", "step");
    const auto stranger = home.write("photos/holiday.jpg", "mine");

    // Having no record is the normal case and gives an empty result, not an error.
    EXPECT_FALSE(must(take_install_outcome(record)));
    auto outcome = judge_installation("1.3.0", 0, "", installed.parent_path() / "Tidewell-setup.log");
    // judge_installation() is told nothing of the folder, so it has to be set before the outcome
    // is recorded.
    outcome.folder = to_text(installed.parent_path());
    must(platform::replace_file(record, json::compact(outcome)));
    EXPECT_EQ(must(take_install_outcome(record))->message, "Tidewell 1.3.0 is installed.");
    EXPECT_FALSE(platform::path_exists(installed.parent_path()));
    EXPECT_FALSE(must(take_install_outcome(record)));

    // A failure keeps its log for the user, so the folder stays, but the program that ran the step
    // is still removed from it.
    outcome = judge_installation("1.3.0", 1603, "", failed_log);
    outcome.folder = to_text(failed_log.parent_path());
    must(platform::replace_file(record, json::compact(outcome)));
    EXPECT_EQ(must(take_install_outcome(record))->log, to_text(failed_log));
    EXPECT_TRUE(platform::is_file(failed_log));
    EXPECT_FALSE(platform::path_exists(failed_step));

    // A record names only a folder of its own for removal.
    outcome = judge_installation("1.3.0", 0, "", stranger);
    // With code 0 the folder would go, as the first one did, but "photos" is not named like the
    // folder of an update.
    outcome.folder = to_text(stranger.parent_path());
    must(platform::replace_file(record, json::compact(outcome)));
    must(take_install_outcome(record));
    EXPECT_TRUE(platform::is_file(stranger));

    // A damaged record is reported once, and then gone.
    must(platform::replace_file(record, "{\"version\":"));
    EXPECT_THAT(test::error_of(take_install_outcome(record)),
                testing::StartsWith("cannot read how the last update went"));
    EXPECT_FALSE(must(take_install_outcome(record)));
}

}  // namespace
}  // namespace tw::updater

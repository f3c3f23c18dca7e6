#include "updater/installer.h"

#include <algorithm>
#include <array>
#include <future>
#include <thread>
#include <utility>

#include "platform/files.h"
#include "platform/process.h"

namespace tw::updater {
namespace {

using namespace std::chrono_literals;
using platform::Stdio;

/// The start of every compound file, which an MSI package is. Only packages are built and tested as updates.
constexpr std::string_view kMsiMark = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

/// Installed, though Windows may have to restart before every old file is gone.
constexpr std::array kSuccesses{0, 1641, 3010};

/// What msiexec's failures mean. Any other code is a failure without a known cause.
constexpr std::array<std::pair<int, std::string_view>, 9> kFailures{{
    {1602, "the installation was cancelled"},
    {1603, "a fatal error ended the installation"},
    {1618, "another installation is already in progress; try again when it has finished"},
    {1619, "the package could not be opened"},
    {1620, "the package is not a valid Windows Installer package"},
    {1625, "the system's policy forbids this installation"},
    {1627, "the installation failed while it ran"},
    {1633, "the package is not made for this processor architecture"},
    {1638, "another version of Tidewell is already installed"},
}};

Result<void> judge(int exit_code) {
    if (std::ranges::find(kSuccesses, exit_code) != kSuccesses.end()) return {};
    const auto failure = std::ranges::find(kFailures, exit_code, &std::pair<int, std::string_view>::first);
    if (failure == kFailures.end()) return fail("the installer ended with code {}", exit_code);
    return fail("the installer ended with code {}: {}", exit_code, failure->second);
}

/// The package and the installer's log, side by side.
struct Staged {
    platform::Command command;
    Path log;
};

/// The signed bytes say what kind of file they are; their address, which is not signed, has no say.
Result<Staged> stage(std::string_view package, const Path& folder) {
    if (!package.starts_with(kMsiMark)) return fail("the update is not a Windows Installer package");
    const auto file = folder / "Tidewell-setup.msi";
    const auto log = folder / "Tidewell-setup.log";
    TW_CHECK(context(platform::replace_file(file, package), "cannot save the installer"));
    TW_TRY(auto msiexec, context(platform::system_program("msiexec"), "cannot find the installer"));
    return Staged{.command = {.program = std::move(msiexec),
                              .args = {"/i", to_text(file), "/passive", "/norestart", "/l*v", to_text(log)},
                              .output = Stdio::Null,
                              .errors = Stdio::Null},
                  .log = log};
}

/// The package and its log go once the installation has succeeded; after a failure they stay, for the user to read.
Result<void> run_to_end(platform::TemporaryFolder folder, const Staged& staged) {
    TW_TRY(const auto result, context(platform::run(staged.command), "cannot start the installer"));
    auto outcome = judge(result.exit_code);
    if (!outcome && platform::is_file(staged.log)) {
        std::ignore = folder.release();
        return fail("{}; its log is {}", outcome.error(), to_text(staged.log));
    }
    return outcome;
}

}  // namespace

Result<void> run_installer(std::string_view package, const std::stop_token& stop) {
    if (platform::kSystem != platform::System::Windows) {
        return fail("Installing updates is not available on Linux. Get the new package from the Velmora web site.");
    }
    // Owner-only, so that nobody else can change the package between its check and its installation.
    TW_TRY(auto folder, context(platform::TemporaryFolder::create("tidewell-update-"), "cannot save the installer"));
    TW_TRY(auto staged, stage(package, folder.path()));

    // An installer may close Tidewell to replace its files, so it must neither hold up the exit nor end with it.
    std::packaged_task<Result<void>()> install([folder = std::move(folder), staged = std::move(staged)]() mutable {
        return run_to_end(std::move(folder), staged);
    });
    auto outcome = install.get_future();
    std::thread(std::move(install)).detach();
    while (outcome.wait_for(100ms) != std::future_status::ready) {
        if (stop.stop_requested()) return fail("Tidewell is closing; the installer goes on");
    }
    return outcome.get();
}

}  // namespace tw::updater

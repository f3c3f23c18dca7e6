#include "updater/installer.h"

#include <future>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"

namespace tw::updater {
namespace {

using namespace std::chrono_literals;
using platform::Stdio;

constexpr std::string_view kProgramMark = "MZ";
constexpr std::string_view kMsiMark = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr int kSuccessAfterReboot = 3010;

/// The signed bytes say what kind of installer they are; their address, which is not signed, has no say.
Result<platform::Command> stage(std::string_view package, const Path& folder) {
    const bool is_msi = package.starts_with(kMsiMark);
    if (!is_msi && !package.starts_with(kProgramMark)) return fail("the update is not a Windows installer");
    const auto file = folder / (is_msi ? "Tidewell-setup.msi" : "Tidewell-setup.exe");
    TW_CHECK(context(platform::replace_file(file, package), "cannot save the installer"));

    platform::Command command{
        .program = file, .args = {"/passive", "/norestart"}, .output = Stdio::Null, .errors = Stdio::Null};
    if (is_msi) {
        command.program = "msiexec";
        command.args.insert(command.args.begin(), {"/i", to_text(file)});
    }
    return command;
}

Result<void> run_to_end(const platform::Command& command) {
    TW_TRY(const auto result, context(platform::run(command), "cannot start the installer"));
    if (result.exit_code == 0 || result.exit_code == kSuccessAfterReboot) return {};
    return fail("the installer ended with code {}", result.exit_code);
}

}  // namespace

Result<void> run_installer(std::string_view package, const std::stop_token& stop) {
    if (platform::kSystem != platform::System::Windows) {
        return fail("Installing updates is not available on Linux. Get the new package from the Velmora web site.");
    }
    TW_TRY(auto folder, context(platform::TemporaryFolder::create("tidewell-update-"), "cannot save the installer"));
    TW_TRY(auto command, stage(package, folder.path()));

    // An installer may close Tidewell to replace its files, so it must neither hold up the exit nor end with it.
    std::packaged_task<Result<void>()> install(
        [folder = std::move(folder), command = std::move(command)] { return run_to_end(command); });
    auto outcome = install.get_future();
    std::thread(std::move(install)).detach();
    while (outcome.wait_for(100ms) != std::future_status::ready) {
        if (stop.stop_requested()) return fail("Tidewell is closing; the installer goes on");
    }
    return outcome.get();
}

}  // namespace tw::updater

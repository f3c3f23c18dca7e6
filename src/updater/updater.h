#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/guarded.h"
#include "base/record.h"
#include "base/time.h"
#include "platform/path.h"
#include "updater/installer.h"
#include "updater/prepared_update.h"

/// Finds, downloads, verifies and installs a newer Tidewell. "docs/releasing.md" describes what the site must serve.
///
/// The upgrades panel words a failure by the terms in its text ("connect", "404", "malformed", "signature", "target"),
/// so these texts hold no address: "latest.json" alone would read as a corrupt manifest.
namespace tw::updater {

struct Settings {
    std::string endpoint;    ///< Of the release manifest.
    std::string public_key;  ///< A minisign public key file, in Base64.
    std::string current_version;

    /// Prepares a verified package of a version to be installed once Tidewell has ended. Empty where Tidewell does not
    /// install its updates itself, as on Linux, where the system's package manager does.
    std::function<Result<PendingInstall>(std::string_view package, std::string_view version)> install;

    /// Where a verified package is kept for the user to install, when Tidewell does not.
    Path package_folder;

    /// Where the install step records how the installation went, for the next start.
    Path outcome_file;

    /// Where an update that waits for Tidewell's exit is recorded, until a later start finds it installed.
    Path prepared_file;

    /// Where `install` puts the folders of updates, among which a start removes those that no record names.
    Path update_folders;

    /// The other programs of Tidewell that run, by file name: the installation could not replace them.
    std::function<std::vector<std::string>()> others_running;
};

/// The settings of this build. For trying a release before it is published, `TIDEWELL_UPDATE_URL` may name a manifest
/// on loopback; only then does `TIDEWELL_UPDATE_KEY` replace the key.
Settings default_settings();

struct Offer {
    std::string version;
    std::string current_version;
    std::string notes;
    bool installs = false;  ///< Whether Tidewell installs it, or only keeps it once it is verified.

    static constexpr auto kJson = json::record("Offer",
                                               json::field("version", &Offer::version),
                                               json::field("currentVersion", &Offer::current_version),
                                               json::field("body", &Offer::notes),
                                               json::field("installs", &Offer::installs));
};

/// A verified package that the user installs.
struct KeptPackage {
    std::string path;
    std::string install_command;  ///< For a shell.

    static constexpr auto kJson = json::record("KeptPackage",
                                               json::field("path", &KeptPackage::path),
                                               json::field("installCommand", &KeptPackage::install_command));
};

struct DownloadObserver {
    std::function<void(std::optional<std::uint64_t> size)> on_start;
    std::function<void(std::uint64_t further_bytes)> on_progress;
    std::function<void()> on_finish;  ///< Only for a download that has passed verification.
};

/// Every member may be called from any thread. Only one download or install runs at a time; a second one fails.
class Updater {
public:
    Updater(Settings settings, std::stop_token stop) : settings_(std::move(settings)), stop_(std::move(stop)) {}

    /// Empty unless a version newer than the running one is published.
    Result<std::optional<Offer>> check(Duration timeout);

    /// Fetches what the last check offered, and keeps it only when it is signed, and signed as that very version.
    Result<void> download(const DownloadObserver& observer);

    /// Prepares what `download` kept, once, to be installed as soon as Tidewell has ended, and records it before it
    /// answers: a run that never gets to its exit leaves the update to the next start.
    Result<void> install();

    /// At a start, before anything else: takes up the update that an earlier run prepared and never handed over, as
    /// when it was killed. True when it is to be installed now, by `install_at_exit`, as at an exit. Otherwise, when
    /// there was one, `last_install` says why it was not installed; one that other programs of Tidewell hold up waits
    /// for this run's exit, and one no newer than this version goes without a word. Also removes the folders of
    /// updates that no record names.
    bool take_up_prepared();

    /// At Tidewell's very end: hands what `install` prepared to the install step, which starts `restart_program` with
    /// `restart_args` once it has run, when a program is given. False when nothing waits to be installed.
    Result<bool> install_at_exit(const std::optional<Path>& restart_program,
                                 const std::vector<std::string>& restart_args);

    /// How the installation that the last exit handed over went, or why the update that `take_up_prepared` found was
    /// not installed, once; empty when neither has anything to tell.
    Result<std::optional<InstallOutcome>> last_install();

    /// Where Tidewell installs nothing: saves what `download` kept, once, and says how to install it.
    Result<KeptPackage> keep();

private:
    struct Release {
        std::string version;
        std::string url;
        std::string signature;
    };

    const Settings settings_;
    const std::stop_token stop_;
    Guarded<std::optional<Release>> offered_;

    std::mutex working_;
    std::optional<std::string> verified_package_;  ///< In memory, where nothing can change it before it is installed.
    std::string verified_version_;
    Guarded<std::optional<PreparedUpdate>> pending_;
    Guarded<std::optional<InstallOutcome>> notice_;
};

}  // namespace tw::updater

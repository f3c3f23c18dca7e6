/*
 * Carries an update through its stages: check stores an offer, download turns it into a verified
 * package in memory, install writes that to a folder with a record, and install_at_exit hands the
 * folder to the install step. Where Tidewell installs nothing, keep takes the package instead. At
 * a start, take_up_prepared puts the update of an earlier run back into pending_, so both ways end
 * in install_at_exit. The mutex working_ covers download, install and keep, while offered_,
 * pending_ and notice_ are guarded one by one, so that check can run beside a download.
 */
#include "updater/updater.h"

#include <algorithm>
#include <map>
#include <utility>

#include "base/product.h"
#include "base/text.h"
#include "base/version.h"
#include "crypto/hash.h"
#include "net/http_client.h"
#include "net/url.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process_table.h"
#include "platform/system.h"
#include "updater/installer.h"
#include "updater/kept_package.h"
#include "updater/minisign.h"

namespace tw::updater {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kLargestManifest = 1024 * 1024;
// The package is held in memory as a whole, so this limit of 1 GiB also bounds what a download may
// take up there.
constexpr std::uint64_t kLargestPackage = 1024 * 1024 * 1024;
constexpr Duration kDownloadTimeLimit = 1h;
constexpr std::uint64_t kProgressStep = 128 * 1024;  // Each report crosses into the page.
constexpr int kNoContent = 204;
constexpr auto kBusy = "an update is already being downloaded or installed";

// One target's entry in the manifest. An entry without a signature still parses, so that it does
// not spoil the manifest for other targets; whether it will do is left to the verification in
// download.
struct Download {
    std::string url;
    std::string signature;

    static constexpr auto kJson = json::record(
        "Download", json::field("url", &Download::url), json::field("signature", &Download::signature).or_default());
};

// What the endpoint serves. The keys of `platforms` are targets in the form that check builds,
// such as "windows-x86_64".
struct Manifest {
    std::string version;
    std::optional<std::string> notes;
    std::map<std::string, Download> platforms;

    static constexpr auto kJson = json::record("Manifest",
                                               json::field("version", &Manifest::version),
                                               json::field("notes", &Manifest::notes),
                                               json::field("platforms", &Manifest::platforms));
};

/// Any response, unless plain http to another machine is involved at some point.
Result<net::HttpResponse> request(net::HttpRequest request) {
    request.secure_only = true;
    auto response = net::send(request);
    if (response) return std::move(*response);
    const auto& cause = response.error().cause;
    if (response.error().kind == net::HttpError::Kind::Body) return fail("the download broke off: {}", cause);
    // This matches the wording of the HTTP client's own error. Should that text change, the case
    // would fall through to the message below and read as a failed connection.
    if (cause.starts_with("https is required")) return fail("the update is not served over https, and was refused");
    return fail("cannot connect to the update server: {}", cause);
}

Result<std::optional<Manifest>> fetch_manifest(const std::string& url, Duration timeout, std::stop_token stop) {
    TW_TRY(const auto response,
           request({.url = url, .timeout = timeout, .stop = std::move(stop), .max_body_size = kLargestManifest}));
    // Tested before the body is looked at: a 204 has none, and parsing it would report a malformed
    // manifest where there is simply no release to offer.
    if (response.status == kNoContent) return std::nullopt;
    if (!response.is_success()) return fail("the update server answered with status {}", response.status);
    return context(json::parse<Manifest>(response.body), "the release manifest is malformed");
}

Result<std::string> fetch_package(const std::string& url, const DownloadObserver& observer, std::stop_token stop) {
    std::string package;
    std::uint64_t unreported = 0;
    // Runs for each piece as it arrives. The package is still empty at the first one, which is how
    // on_start gets called then, with the total if it is known.
    const auto take = [&](std::string_view piece, std::optional<std::uint64_t> total) -> Result<void> {
        if (package.empty()) observer.on_start(total);
        package += piece;
        unreported += piece.size();
        // Pieces are added up until a step is full, and the whole sum is then reported. With
        // pieces of 100 KiB and 60 KiB, the first stays below 128 KiB and is held back; the second
        // brings the count to 160 KiB, which is reported, and the count returns to 0.
        if (unreported >= kProgressStep) observer.on_progress(std::exchange(unreported, 0));
        return {};
    };
    TW_TRY(const auto response,
           request({.url = url,
                    .timeout = kDownloadTimeLimit,
                    .stop = std::move(stop),
                    .max_body_size = kLargestPackage,
                    .on_body = take}));
    // Without the status: the panel would take a 404 for a missing manifest.
    if (!response.is_success()) return fail("the update server does not have the installer that it offers");
    // The rest, smaller than a step, is reported here, so that the reports add up to the size of
    // the package.
    if (unreported > 0) observer.on_progress(unreported);
    return package;
}

/// The manifest is not signed, so without this an old installer with its true signature could pass for a new one.
Result<void> require_signed_version(std::string_view trusted_comment, std::string_view offered) {
    constexpr std::string_view kLabel = "version:";
    // The trusted comment is a row of fields parted by tabs. In "file:a<tab>version:1.4.0" the
    // second field has the label, and "1.4.0" is compared with the offer as a parsed version. The
    // first field with the label decides, and later ones are not looked at.
    for (const auto field : split(trusted_comment, '\t')) {
        if (!field.starts_with(kLabel)) continue;
        // An offered version has already been parsed by check, which refuses one that does not
        // parse. A signed version that fails to parse therefore cannot equal it.
        if (Version::parse(trim(field.substr(kLabel.size()))) == Version::parse(offered)) return {};
        return fail("the signature is for another version than the one offered");
    }
    return fail("the signature names no version");
}

/// Programs of the installation beside this process, which the package would have to replace, and install steps.
std::vector<std::string> other_tidewell_programs() {
    using Programs = std::vector<platform::RunningProgram>;
    std::vector<std::string> names;
    const auto self = platform::current_executable();
    for (const auto& program :
         platform::programs_running_from(self ? self->parent_path() : Path()).value_or(Programs()))
        names.push_back(program.file_name);
    // An install step runs from the folder of its update and not from beside this process, so it
    // is looked for by name among all running programs. This process is left out by its id, in
    // case it has that name itself.
    for (const auto& program : platform::running_programs().value_or(Programs())) {
        if (program.id != platform::process_id() && equals_ignoring_case(program.file_name, kStepProgram))
            names.push_back(program.file_name);
    }
    // Sorted first because unique only drops neighbours that are equal; a program that runs twice
    // is then named once.
    std::ranges::sort(names);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The reason follows a colon and ends the message, so `why` begins in lower case and brings its
// own full stop.
std::string not_installed(std::string_view version, std::string_view why) {
    return fmt::format("The update to Tidewell {} was not installed when Tidewell last ended: {}", version, why);
}

}  // namespace

Settings default_settings() {
    const bool installs = platform::kSystem == platform::System::Windows;
    const auto data = platform::app_data_dir();
    // A folder that cannot be found leaves its path empty instead of failing here. The methods
    // test for that: install refuses without a prepared_file, install_at_exit without an
    // outcome_file, and take_up_prepared skips its sweep without update_folders.
    Settings settings{
        .endpoint = fmt::format("{}/downloads/latest.json", product::kSiteRoot),
        .public_key = std::string(product::kUpdateKey),
        .current_version = std::string(product::kVersion),
        .install = installs ? prepare_install : nullptr,
        .package_folder = data.map([](const Path& folder) { return folder / "updates"; }).value_or(Path()),
        .outcome_file = data.map([](const Path& folder) { return folder / "last-update.json"; }).value_or(Path()),
        .prepared_file = data.map([](const Path& folder) { return folder / "prepared-update.json"; }).value_or(Path()),
        .update_folders = platform::temporary_dir().value_or(Path()),
        .others_running = other_tidewell_programs};
    const auto trial = platform::get_env("TIDEWELL_UPDATE_URL").value_or("");
    if (const auto url = net::parse_url(trial); url && url->is_loopback()) {
        settings.endpoint = trial;
        settings.public_key = platform::non_blank_env("TIDEWELL_UPDATE_KEY").value_or(settings.public_key);
    }
    return settings;
}

Result<std::optional<Offer>> Updater::check(Duration timeout) {
    // Cleared before anything can fail, so that a check which breaks off or finds nothing newer
    // leaves no earlier offer for download to fetch.
    offered_.exchange(std::nullopt);
    TW_TRY(const auto manifest, fetch_manifest(settings_.endpoint, timeout, stop_));
    if (!manifest) return std::nullopt;
    const auto version = Version::parse(manifest->version);
    if (!version) return fail("the release manifest is malformed: its version is not a semantic version");
    // An equal version is no update either. When 1.4.0 runs, a manifest with 1.4.0 or 1.3.9 gives
    // nothing, and one with 1.5.0 goes on to become an offer.
    if (version <= Version::parse(settings_.current_version)) return std::nullopt;

    const auto target = ascii_lower(platform::system_name()) + "-x86_64";
    const auto download = manifest->platforms.find(target);
    if (download == manifest->platforms.end()) return fail("the release has nothing for the target {}", target);
    offered_.exchange(Release{manifest->version, download->second.url, download->second.signature});
    return Offer{manifest->version, settings_.current_version, manifest->notes.value_or(""), bool(settings_.install)};
}

Result<void> Updater::download(const DownloadObserver& observer) {
    // Fails at once when the lock is taken, as waiting could last as long as another caller's
    // download.
    const std::unique_lock lock(working_, std::try_to_lock);
    if (!lock) return fail(kBusy);
    // Dropped before the new download starts, so that a failure below cannot leave an older
    // package for install or keep to take.
    verified_package_.reset();
    // A copy, because check does not take working_ and may replace the offer while this download
    // runs. The address, signature and version used below thus come from one release.
    const auto release = offered_.copy();
    if (!release) return fail("Check for upgrades first.");

    TW_TRY(auto package, fetch_package(release->url, observer, stop_));
    // The order matters: the trusted comment can be relied on only once the signature has been
    // verified, and the version is read from that comment.
    TW_TRY(const auto trusted_comment, verify_minisign(settings_.public_key, release->signature, package));
    TW_CHECK(require_signed_version(trusted_comment, release->version));
    // Set only after both checks, and under working_, so that install and keep find a package and
    // a version that belong together.
    verified_package_ = std::move(package);
    verified_version_ = release->version;
    // The lock is still held during this call, so the observer must not call download, install or
    // keep from inside it.
    observer.on_finish();
    return {};
}

Result<void> Updater::install() {
    const std::unique_lock lock(working_, std::try_to_lock);
    if (!lock) return fail(kBusy);
    const auto package = std::exchange(verified_package_, std::nullopt);
    if (!package) return fail("no update has been downloaded");
    if (!settings_.install) return fail("Tidewell does not install updates on this system: keep the package instead");
    // Asked before the package is prepared, so that no folder is made which no record could name.
    if (settings_.prepared_file.empty()) return fail("there is no folder to record the update in");
    TW_TRY(const auto prepared, settings_.install(*package, verified_version_));
    // The hash is taken from the verified bytes in memory, not from the file in the folder. A
    // later start can thus tell whether that file still matches what was verified.
    PreparedUpdate update{to_text(prepared.folder), prepared.version, crypto::sha256_hex(*package)};
    if (auto recorded = record_prepared_update(settings_.prepared_file, update); !recorded) {
        std::ignore = platform::remove_tree(prepared.folder);
        return recorded;
    }
    // A package prepared before this one would otherwise be left behind for good.
    if (auto earlier = pending_.exchange(std::move(update)))
        std::ignore = platform::remove_tree(to_path(earlier->folder));
    return {};
}

bool Updater::take_up_prepared() {
    if (!settings_.install || settings_.prepared_file.empty()) return false;
    auto recorded = read_prepared_update(settings_.prepared_file);
    const auto outcome_folder = folder_of_install_outcome(settings_.outcome_file);
    std::vector<Path> named;
    if (recorded && *recorded) named.push_back(to_path((*recorded)->folder));
    // The folder named by an outcome is spared by the sweep too, even when the record is gone or
    // names another one.
    if (outcome_folder) named.push_back(*outcome_folder);
    if (!settings_.update_folders.empty()) remove_unnamed_folders(settings_.update_folders, named);

    const auto forget = [&] { std::ignore = platform::remove_file(settings_.prepared_file); };
    if (!recorded) {
        // Its folder has gone with the others that no record names.
        forget();
        notice_.exchange(InstallOutcome{
            .result = "failed",
            .message = fmt::format("An update that waited to be installed was lost: {}. Check for upgrades to get it "
                                   "again.",
                                   recorded.error())});
        return false;
    }
    if (!*recorded) return false;
    auto update = std::move(**recorded);
    // The step has installed it, and its outcome says how that went.
    if (outcome_folder && outcome_folder->filename() == to_path(update.folder).filename()) {
        forget();
        return false;
    }
    // Neither the record nor the folder is touched here, as the step at work still needs them.
    if (is_step_running(update)) return false;
    // As when the user installed it, or a later one, by hand meanwhile: nothing older than this is ever installed.
    if (Version::parse(update.version) <= Version::parse(settings_.current_version)) {
        std::ignore = platform::remove_tree(to_path(update.folder));
        forget();
        return false;
    }
    // The package has lain on disk since an earlier run, so it is hashed again before it is
    // accepted.
    if (!holds_verified_package(update)) {
        std::ignore = platform::remove_tree(to_path(update.folder));
        forget();
        notice_.exchange(InstallOutcome{
            .version = update.version,
            .result = "failed",
            .message = not_installed(update.version,
                                     "its package has changed or gone since it was verified. Check for upgrades to get "
                                     "it again.")});
        return false;
    }

    // Any step still recorded at this point has ended without an outcome for this folder, so the
    // update is treated as never handed over.
    update.step.reset();
    const auto others = settings_.others_running ? settings_.others_running() : std::vector<std::string>();
    const auto version = update.version;
    // Put in place whether or not other programs run: the answer only decides between installing
    // now and waiting for this run's exit. The record stays on disk meanwhile, so a run that is
    // killed still leaves the update to the next start.
    pending_.exchange(std::move(update));
    if (others.empty()) return true;
    notice_.exchange(InstallOutcome{
        .version = version,
        .result = "pending",
        .message = not_installed(version,
                                 fmt::format("it cannot be while {} runs. It is installed when Tidewell ends: restart "
                                             "Tidewell to install it now.",
                                             join(others, ", ")))});
    return false;
}

Result<bool> Updater::install_at_exit(const std::optional<Path>& restart_program,
                                      const std::vector<std::string>& restart_args) {
    // Taken out, so that a second call finds nothing and cannot start a second step.
    auto pending = pending_.exchange(std::nullopt);
    if (!pending) return false;
    if (settings_.outcome_file.empty()) return fail("there is no folder to record the installation in");
    const PendingInstall install{to_path(pending->folder), pending->version};
    auto handed = hand_over(install, {settings_.outcome_file, restart_program, restart_args});
    if (!handed) {
        // Told at the next start, as an installation that failed would be; the outcome names the folder now.
        auto outcome = unstarted_installation(pending->version, handed.error());
        outcome.folder = pending->folder;
        std::ignore = platform::replace_file(settings_.outcome_file, json::pretty(outcome));
        std::ignore = platform::remove_file(settings_.prepared_file);
        return tl::unexpected(std::move(handed).error());
    }
    // So that a start while the step is at work leaves the update to it.
    pending->step = *handed;
    std::ignore = record_prepared_update(settings_.prepared_file, *pending);
    return true;
}

Result<std::optional<InstallOutcome>> Updater::last_install() {
    // An outcome on file goes first. A notice then stays in notice_ for a later call, and is
    // emptied as it is told.
    if (!settings_.outcome_file.empty()) {
        TW_TRY(auto outcome, take_install_outcome(settings_.outcome_file));
        if (outcome) return outcome;
    }
    return notice_.exchange(std::nullopt);
}

Result<KeptPackage> Updater::keep() {
    const std::unique_lock lock(working_, std::try_to_lock);
    if (!lock) return fail(kBusy);
    // Shares verified_package_ with install: once either has taken the package, another download
    // is needed.
    const auto package = std::exchange(verified_package_, std::nullopt);
    if (!package) return fail("no update has been downloaded");
    return keep_debian_package(*package, verified_version_, settings_.package_folder);
}

}  // namespace tw::updater

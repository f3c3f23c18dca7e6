/*
 * Drives an Updater through its whole course against a fake server on this machine: check() reads
 * the manifest, download() fetches the package and verifies its signature, and install() or keep()
 * uses it up. The later steps need the earlier ones, so a call out of order is refused. The
 * TakeUpTest cases go on where a run was killed after install(): the prepared record and the
 * package's folder stay on disk, and take_up_prepared() of the next Updater decides what becomes
 * of them. What the user should hear comes from last_install(), once. The last tests cover the
 * settings, the signature format and the order of versions.
 */
#include "updater/updater.h"

#include "base/encoding.h"
#include "base/product.h"
#include "base/text.h"
#include "base/version.h"
#include "crypto/hash.h"
#include "platform/process_table.h"
#include "platform/system.h"
#include "support/fake_server.h"
#include "support/minisign_signer.h"
#include "support/results.h"
#include "support/temp_home.h"
#include "updater/minisign.h"

namespace tw::updater {
namespace {

using namespace std::chrono_literals;
using test::error_of;
using test::must;
using testing::HasSubstr;

using Signer = test::MinisignSigner;

class UpdaterTest : public testing::Test {
protected:
    UpdaterTest() { site.on("GET /setup.exe", 200, package); }

    // Replaces the manifest that the next check() will read. The platform key is built from the
    // system that runs the test, as in "linux-x86_64", so that the release is always offered for
    // this machine. Without a URL it points at the package that the constructor serves.
    void publish(std::string_view version, std::string_view signature, std::string_view url = "") {
        site.on("GET /latest.json",
                200,
                fmt::format(
                    R"({{"version":"{}","notes":"New.","platforms":{{"{}-x86_64":{{"url":"{}","signature":"{}"}}}}}})",
                    version,
                    ascii_lower(platform::system_name()),
                    url.empty() ? site.url() + "/setup.exe" : url,
                    signature));
    }

    const test::TempHome home;
    const std::string package = std::string(300'000, 'x');
    const Signer signer;
    test::FakeServer site;
    std::vector<std::string> installed;
    std::string story;
    std::uint64_t received = 0;

    // The story keeps the order of the calls and the sum keeps the bytes, however many pieces the
    // download arrives in. An unknown size would show as "started 0".
    const DownloadObserver observer{[this](auto size) { story += fmt::format("started {}", size.value_or(0)); },
                                    [this](auto bytes) { received += bytes; },
                                    [this] { story += ", finished"; }};
    Updater updater{{site.url() + "/latest.json",
                     signer.public_key(),
                     "1.2.0-ra57.44",
                     [this](std::string_view bytes, std::string_view version) {
                         installed.emplace_back(bytes);
                         return Result<PendingInstall>(PendingInstall{{}, std::string(version)});
                     },
                     {},
                     {},
                     home / "prepared-update.json"},
                    {}};
};

// The release 1.2.0 is newer than the running 1.2.0-ra57.44, because a pre-release comes before
// its release. Each step is first tried too early: download() before a check, install() before a
// download. The second install() fails as the first has used up the package.
TEST_F(UpdaterTest, InstallsASignedNewerReleaseOnce) {
    publish("1.2.0", signer.sign(package, "timestamp:1\tfile:setup.exe\tversion:1.2.0"));
    EXPECT_FALSE(updater.download(observer));
    EXPECT_EQ(json::compact(must(updater.check(10s))),
              R"({"version":"1.2.0","currentVersion":"1.2.0-ra57.44","body":"New.","installs":true})");
    EXPECT_FALSE(updater.install());

    must(updater.download(observer));
    EXPECT_EQ(story, "started 300000, finished");
    EXPECT_EQ(received, package.size());
    must(updater.install());
    EXPECT_FALSE(updater.install());
    // Compared inside EXPECT_TRUE so that a failure does not print the 300,000 bytes.
    EXPECT_TRUE(installed == std::vector{package});
}

TEST_F(UpdaterTest, AnInstallationThatCannotBeHandedOverAtTheExitIsToldAtTheNextStart) {
    const auto outcome_file = home / "last-update.json";
    const auto prepared_file = home / "prepared-update.json";
    // A folder that has gone, so that the step cannot be put into it.
    const auto prepare = [&](std::string_view, std::string_view version) {
        return Result<PendingInstall>(PendingInstall{home / "tidewell-update-gone", std::string(version)});
    };
    Updater handing{
        {site.url() + "/latest.json", signer.public_key(), "1.2.0-ra57.44", prepare, {}, outcome_file, prepared_file},
        {}};
    // With nothing waiting there is nothing to hand over, which is false and not an error.
    EXPECT_FALSE(must(handing.install_at_exit(std::nullopt, {})));

    publish("1.3.0", signer.sign(package, "version:1.3.0"));
    must(handing.check(10s));
    must(handing.download(observer));
    must(handing.install());
    EXPECT_TRUE(platform::is_file(prepared_file));
    // install() only recorded the update; the folder is first needed here, and it does not exist.
    // The failure is returned and also written as an outcome, so the update stops waiting and the
    // second call finds nothing.
    EXPECT_THAT(error_of(handing.install_at_exit(std::nullopt, {})), HasSubstr("cannot hand the installation over"));
    EXPECT_FALSE(must(handing.install_at_exit(std::nullopt, {})));
    // The outcome tells of it now.
    EXPECT_FALSE(platform::path_exists(prepared_file));

    const auto outcome = must(handing.last_install());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, "failed");
    EXPECT_THAT(
        outcome->message,
        testing::StartsWith("The update to Tidewell 1.3.0 was not installed: cannot hand the installation over"));
    EXPECT_FALSE(must(handing.last_install()));
}

/// Runs that prepare an update as Windows does, in `home`, and that find `others` running beside them.
class TakeUpTest : public UpdaterTest {
protected:
    // Each Updater built from these settings stands for one run of the program. Set `current`
    // before calling this; `others` can change later, because the function at the end reads it
    // when it is called.
    Settings settings() {
        const auto prepare = [this](std::string_view bytes, std::string_view version) -> Result<PendingInstall> {
            // A new name for each package keeps runs apart, and the prefix marks the folder as one
            // of an update, which the clean-up and the reading of a record depend on.
            const auto folder = home / platform::unique_name("tidewell-update-");
            TW_CHECK(platform::replace_file(folder / "Tidewell-setup.msi", bytes));
            return PendingInstall{folder, std::string(version)};
        };
        return {site.url() + "/latest.json",
                signer.public_key(),
                current,
                prepare,
                {},
                outcome_file,
                prepared_file,
                home.path(),
                [this] { return others; }};
    }

    /// A run that prepares 1.3.0 and then ends without its exit steps, as a killed one does.
    PreparedUpdate prepare_and_kill() {
        // It goes out of scope without install_at_exit(), so the record and the package's folder
        // are left as a killed run leaves them. `current` must be older than 1.3.0 here, or
        // check() offers nothing and there is nothing to download.
        Updater run(settings(), {});
        publish("1.3.0", signer.sign(package, "version:1.3.0"));
        must(run.check(10s));
        must(run.download(observer));
        must(run.install());
        return must(read_prepared_update(prepared_file)).value();
    }

    const Path outcome_file = home / "last-update.json";
    const Path prepared_file = home / "prepared-update.json";
    std::vector<std::string> others;
    std::string current = "1.2.0-ra57.44";
};

TEST_F(TakeUpTest, AnUpdatePreparedByARunThatWasKilledIsInstalledAtTheNextStartOrOfferedAgain) {
    const auto prepared = prepare_and_kill();
    EXPECT_EQ(prepared.version, "1.3.0");
    // The hash is what lets the next start tell whether the package is still the one that was
    // verified.
    EXPECT_EQ(prepared.package_sha256, crypto::sha256_hex(package));
    EXPECT_EQ(must(platform::read_file(to_path(prepared.folder) / "Tidewell-setup.msi")), package);

    // Programs that are still running block the installation, so nothing is taken up. The user
    // gets a "pending" outcome that names them, and the record stays for a later start.
    others = {"tidewell-pair.exe", "tidewell-launcher.exe"};
    Updater held(settings(), {});
    EXPECT_FALSE(held.take_up_prepared());
    const auto told = must(held.last_install());
    ASSERT_TRUE(told);
    EXPECT_EQ(told->result, "pending");
    EXPECT_EQ(told->message,
              "The update to Tidewell 1.3.0 was not installed when Tidewell last ended: it cannot be while "
              "tidewell-pair.exe, tidewell-launcher.exe runs. It is installed when Tidewell ends: restart Tidewell to "
              "install it now.");
    EXPECT_FALSE(must(held.last_install()));

    // Killed once more before its exit: nothing is lost either.
    others.clear();
    // Taking up leaves the record and the folder in place until the handover, so another kill at
    // this point would lead to the same start again.
    Updater free(settings(), {});
    EXPECT_TRUE(free.take_up_prepared());
    EXPECT_FALSE(must(free.last_install()));
    EXPECT_EQ(must(read_prepared_update(prepared_file)).value().folder, prepared.folder);
    EXPECT_TRUE(platform::is_folder(to_path(prepared.folder)));
}

TEST_F(TakeUpTest, APackageThatChangedOrWentSinceItWasVerifiedIsNotInstalledAndTheUserIsTold) {
    const std::pair<std::string, std::function<void(const Path&)>> cases[] = {
        {"changed", [](const Path& file) { must(platform::replace_file(file, "another package")); }},
        {"gone", [](const Path& file) { must(platform::remove_file(file)); }},
        {"its folder gone", [](const Path& file) { must(platform::remove_tree(file.parent_path())); }},
    };
    // Each case prepares afresh, since the one before ended with both the record and the folder
    // removed. Where the change has already deleted the folder, clearing up must cope with its
    // absence.
    for (const auto& [what, change] : cases) {
        const auto prepared = prepare_and_kill();
        change(to_path(prepared.folder) / "Tidewell-setup.msi");
        Updater next(settings(), {});
        EXPECT_FALSE(next.take_up_prepared()) << what;
        const auto told = must(next.last_install()).value_or(InstallOutcome());
        EXPECT_EQ(told.result, "failed") << what;
        EXPECT_EQ(told.message,
                  "The update to Tidewell 1.3.0 was not installed when Tidewell last ended: its package has changed "
                  "or gone since it was verified. Check for upgrades to get it again.");
        EXPECT_FALSE(platform::path_exists(to_path(prepared.folder))) << what;
        EXPECT_FALSE(platform::path_exists(prepared_file)) << what;
    }
}

// The record can name the process that carries out the step. While that process runs and no
// outcome exists, the next start must touch nothing, or two installations would work on one
// package.
TEST_F(TakeUpTest, AnUpdateHandedOverIsLeftToItsStepUntilTheStepHasToldHowItWent) {
    auto prepared = prepare_and_kill();
    // This process plays the step, which is at work.
    const auto self = platform::process_id();
    // Id and start time both match a living process, so the step counts as running.
    prepared.step = platform::ProcessStart{self, platform::process_start_time(self).value()};
    must(record_prepared_update(prepared_file, prepared));
    EXPECT_FALSE(Updater(settings(), {}).take_up_prepared());
    EXPECT_TRUE(platform::is_file(prepared_file));

    const InstallOutcome outcome{.version = "1.3.0",
                                 .result = "installed",
                                 .message = "Tidewell 1.3.0 is installed.",
                                 .folder = prepared.folder};
    // An outcome settles it even though the named process still runs: the record goes, and
    // last_install() removes the folder, as no log has to be kept.
    must(platform::replace_file(outcome_file, json::pretty(outcome)));
    Updater next(settings(), {});
    EXPECT_FALSE(next.take_up_prepared());
    EXPECT_FALSE(platform::path_exists(prepared_file));
    EXPECT_EQ(must(next.last_install()).value_or(InstallOutcome()).message, outcome.message);
    EXPECT_FALSE(platform::path_exists(to_path(prepared.folder)));

    // A step that ended without telling, as when it was killed, leaves the update to the next start.
    prepared = prepare_and_kill();
    // The id is in use but the start time is not that of this process, so it counts as an id given
    // out again and the step as ended. With no outcome written, the update is taken up once more.
    prepared.step = platform::ProcessStart{self, 1};
    must(record_prepared_update(prepared_file, prepared));
    EXPECT_TRUE(Updater(settings(), {}).take_up_prepared());
}

TEST_F(TakeUpTest, TheFoldersOfUpdatesThatNoRecordNamesGoUnlessAnInstallationBeganInThem) {
    const auto prepared = to_path(prepare_and_kill().folder);
    const auto told = home.write("tidewell-update-told/Tidewell-setup.msi", package).parent_path();
    must(platform::replace_file(outcome_file, json::pretty(InstallOutcome{.folder = to_text(told)})));
    // Each folder has its own reason to stay: the prepared record names the first and the outcome
    // names the second, a log and a step program show that an installation began in the next two,
    // and the last is not named like an update's folder.
    const auto kept = {
        prepared,
        told,
        home.write("tidewell-update-failed/Tidewell-setup.log", "Return value 3.").parent_path(),
        home.write("tidewell-update-handed/Tidewell-install.exe", "step").parent_path(),
        home.write("another/Tidewell-setup.msi", package).parent_path(),
    };
    // Differs from the folders above in having none of those reasons: the name fits, no record
    // points at it and it holds nothing but a package.
    const auto stray = home.write("tidewell-update-killed/Tidewell-setup.msi", package).parent_path();

    EXPECT_TRUE(Updater(settings(), {}).take_up_prepared());
    EXPECT_FALSE(platform::path_exists(stray));
    for (const auto& folder : kept)
        EXPECT_TRUE(platform::is_folder(folder)) << folder;

    // A record that cannot be read names nothing, and its loss is told.
    must(platform::remove_file(outcome_file));
    // The same folder that was kept a moment ago is now swept away, because the damaged record no
    // longer protects it. The old outcome was removed first, so what last_install() returns can
    // only be the message about the loss.
    must(platform::replace_file(prepared_file, "{"));
    Updater next(settings(), {});
    EXPECT_FALSE(next.take_up_prepared());
    EXPECT_FALSE(platform::path_exists(prepared));
    EXPECT_FALSE(platform::path_exists(prepared_file));
    EXPECT_THAT(must(next.last_install()).value_or(InstallOutcome()).message,
                testing::StartsWith("An update that waited to be installed was lost: cannot read the update that "
                                    "waits to be installed: "));
}

// A record is a file that could name any folder, and the folder of an update gets deleted in the
// end. The name is therefore checked even when the package inside has the right hash.
TEST_F(TakeUpTest, ARecordThatNamesNoFolderOfAnUpdateInstallsNothingAndRemovesNothing) {
    auto prepared = prepare_and_kill();
    // It holds the very package, so that only the folder's name tells it from an update's.
    const auto another = home.write("another/Tidewell-setup.msi", package).parent_path();
    for (const auto& folder : {to_text(another), std::string()}) {
        prepared.folder = folder;
        // Written anew in each round, since take_up_prepared() removes the record that it refuses.
        must(record_prepared_update(prepared_file, prepared));
        Updater next(settings(), {});
        EXPECT_FALSE(next.take_up_prepared()) << folder;
        EXPECT_THAT(must(next.last_install()).value_or(InstallOutcome()).message,
                    HasSubstr("waits to be installed: it names no folder of an update"));
        EXPECT_TRUE(platform::is_file(another / "Tidewell-setup.msi"));
        EXPECT_FALSE(platform::path_exists(prepared_file));
    }
}

// Equal and later versions are both covered. Package and record go, and there is no outcome,
// because nothing was lost for the user.
TEST_F(TakeUpTest, AnUpdateNoNewerThanTheVersionThatStartsGoesWithoutAWord) {
    // As when the user installed it, or a later one, by hand after the run that prepared it was killed.
    for (const auto* version : {"1.3.0", "1.4.0"}) {
        // Set back for the second round: with the first round's "1.3.0" still in place, the run
        // would not be offered 1.3.0 and could prepare nothing.
        current = "1.2.0-ra57.44";
        const auto prepared = prepare_and_kill();
        current = version;
        Updater next(settings(), {});
        EXPECT_FALSE(next.take_up_prepared()) << version;
        EXPECT_FALSE(must(next.last_install())) << version;
        EXPECT_FALSE(platform::path_exists(to_path(prepared.folder))) << version;
        EXPECT_FALSE(platform::path_exists(prepared_file)) << version;
    }
}

TEST_F(UpdaterTest, WhereItInstallsNothingKeepsAVerifiedDebianPackageOnceAndSaysHowToInstallIt) {
    // The space and the apostrophe test the quoting of the command. Inside single quotes a shell
    // needs the apostrophe as '\'', so the folder appears as it'\''s here.
    const auto folder = home / "it's here";
    // The start of a Debian package: the mark of an ar archive, then its first member,
    // debian-binary, with the format version.
    const std::string debian_package = "!<arch>\ndebian-binary   1700000000  0     0     100644  4         `\n2.0\n";
    site.on("GET /tidewell.deb", 200, debian_package);
    // Having no function to prepare an installation is what makes this Updater one that installs
    // nothing: check() reports installs as false, and install() is refused.
    Updater keeping{{site.url() + "/latest.json", signer.public_key(), "1.2.0-ra57.44", nullptr, folder}, {}};

    publish("1.3.0-rc.1", signer.sign(debian_package, "version:1.3.0-rc.1"), site.url() + "/tidewell.deb");
    EXPECT_FALSE(must(keeping.check(10s))->installs);
    EXPECT_EQ(error_of(keeping.keep()), "no update has been downloaded");
    must(keeping.download(observer));
    EXPECT_THAT(error_of(keeping.install()), HasSubstr("does not install updates on this system"));
    must(keeping.download(observer));
    const auto kept = must(keeping.keep());
    const auto file = folder / "tidewell_1.3.0-rc.1_amd64.deb";
    EXPECT_EQ(kept.path, to_text(file));
    EXPECT_EQ(kept.install_command, "sudo apt install '" + replace_all(to_text(file), "'", R"('\'')") + "'");
    EXPECT_EQ(must(platform::read_file(file)), debian_package);
    EXPECT_EQ(error_of(keeping.keep()), "no update has been downloaded");

    // A valid signature is not enough for keep(). These bytes are signed but are no Debian
    // package, so no second file may appear in the folder.
    publish("1.4.0", signer.sign(package, "version:1.4.0"));
    must(keeping.check(10s));
    must(keeping.download(observer));
    EXPECT_EQ(error_of(keeping.keep()), "the update is not a Debian package");
    EXPECT_EQ(must(platform::list_folder(folder)).size(), 1);
}

TEST_F(UpdaterTest, RefusesWhatIsNotSignedAsTheOfferedVersion) {
    // A genuine signature for these very bytes, but for version 1.0.0. Offered as it is, it must
    // fail on the version; with the version in its comment edited to 2.0.0, it must fail because
    // the comment is signed too. Together they stop an old release from being passed off as a new
    // one.
    const auto old_release = must(base64_decode(signer.sign(package, "version:1.0.0")));
    // In the row with "file:version:2.0.0" the text "version:" does occur, but inside another
    // field. The fields are separated by tabs, and one of them must itself begin with "version:".
    const std::pair<std::string, std::string> cases[] = {
        {"", "the signature is missing or not in the minisign format"},
        {base64_encode("a\nb\ntrusted comment: c\nd\n"), "the signature is missing or not in the minisign format"},
        {Signer().sign(package, "version:2.0.0"), "the signature does not match the download"},
        {signer.sign("other bytes", "version:2.0.0"), "the signature does not match the download"},
        {signer.sign(package, "timestamp:1\tfile:version:2.0.0"), "the signature names no version"},
        {base64_encode(old_release), "the signature is for another version than the one offered"},
        {base64_encode(replace_all(old_release, "1.0.0", "2.0.0")), "the signature does not match its comment"},
    };
    for (const auto& [signature, error] : cases) {
        publish("2.0.0", signature);
        must(updater.check(10s));
        EXPECT_EQ(error_of(updater.download(observer)), error);
        EXPECT_FALSE(updater.install());
    }
    // The bytes may have arrived in full, but the end is not reported for a package that was
    // refused.
    EXPECT_THAT(story, testing::Not(HasSubstr("finished")));
    EXPECT_TRUE(installed.empty());
}

TEST_F(UpdaterTest, NeverOffersTheSameOrAnOlderVersion) {
    // The "+2" is build metadata, which does not count in the order, so that version equals the
    // running one. In "ra57.9" the last part is compared as a number, 9 below 44, where a
    // comparison as text would call it newer.
    for (const std::string version : {"1.2.0-ra57.44", "1.2.0-ra57.44+2", "1.2.0-ra57.9", "1.1.9"}) {
        publish(version, signer.sign(package, "version:" + version));
        EXPECT_FALSE(must(updater.check(10s))) << version;
        EXPECT_FALSE(updater.download(observer)) << version;
    }
    // A server may also answer 204, which means no update and is not an error.
    site.on("GET /latest.json", 204, "");
    EXPECT_FALSE(must(updater.check(10s)));
}

// The fake server itself speaks plain http, so http to this machine is accepted. The rule applies
// to the manifest's address, to the package's address and to the target of a redirect.
TEST_F(UpdaterTest, RefusesPlainHttpToAnotherMachine) {
    const std::string remote = "http://velmora.example/setup.exe";
    const std::string refusal = "the update is not served over https, and was refused";
    EXPECT_EQ(error_of(Updater({.endpoint = remote}, {}).check(10s)), refusal);

    site.on("GET /moved", [&](const auto&) { return net::HttpResponse{302, "", {{"Location", remote}}}; });
    for (const auto& url : {remote, site.url() + "/moved"}) {
        publish("2.0.0", signer.sign(package, "version:2.0.0"), url);
        must(updater.check(10s));
        EXPECT_EQ(error_of(updater.download(observer)), refusal);
    }
}

TEST_F(UpdaterTest, AFailedCheckHoldsTheWordThatThePanelLooksForAndWithdrawsTheOffer) {
    publish("2.0.0", signer.sign(package, "version:2.0.0"));
    must(updater.check(10s));
    // The same check can fail in different ways, and each error must contain its word. The last
    // row is a well-formed manifest that has no entry for this system.
    const std::tuple<int, std::string, std::string> cases[] = {
        {404, "", "404"},
        {200, "<html>", "malformed"},
        {200, R"({"version":"two","platforms":{}})", "malformed"},
        {200, R"({"version":"2.0.0","platforms":{}})", "target"},
    };
    for (const auto& [status, body, word] : cases) {
        site.on("GET /latest.json", status, body);
        EXPECT_THAT(error_of(updater.check(10s)), HasSubstr(word));
    }
    site.stall("GET /latest.json");
    EXPECT_THAT(error_of(updater.check(50ms)), HasSubstr("timeout"));
    // The offer of 2.0.0 from the first check must not outlive the failed ones, or a download
    // could start from a manifest that no longer holds.
    EXPECT_EQ(error_of(updater.download(observer)), "Check for upgrades first.");
}

// A remote address in the environment is ignored and the endpoint stays that of the product's
// site.
TEST(UpdaterSettings, TheEnvironmentCanOnlyPointAtThisMachine) {
    const test::TempHome home;
    platform::set_env("TIDEWELL_UPDATE_KEY", "another key");
    platform::set_env("TIDEWELL_UPDATE_URL", "https://elsewhere.example/latest.json");
    EXPECT_EQ(default_settings().endpoint, std::string(product::kSiteRoot) + "/downloads/latest.json");
    EXPECT_EQ(error_of(verify_minisign(default_settings().public_key, Signer().sign("", ""), "")),
              "the signature was made with another key");
}

TEST(Minisign, AcceptsBothKindsOfSignatureAsTheMinisignProgramWritesThem) {
    const auto key = base64_encode(
        "untrusted comment: minisign public key 1AB6FDA320DE0CDD\n"
        "RWTdDN4go/22GmeQYBUuJDin46RiDQ+WZBlS0z9uwDUrvwvcfTH2mXS9\n");
    // Minisign can sign the bytes of a file or their BLAKE2b hash, and both forms must be
    // accepted. The signatures are fixed text and not made by MinisignSigner, so a mistake shared
    // by the signer and the verifier would show here.
    const std::pair<const char*, const char*> signatures[] = {
        {"RUTdDN4go/22GsRGTN2/0wHPk4Ws1ixKtZ9HlyMXAkL5kO71do52rfB814nPI4PUhbRI0pYKGx0D/gRC4UqdcM+sRjhvo2IplAY=",
         "HfixdpcGXvTn7pUie1Zp7aFCmMMDuxXTcAg/cyYUnlZgKQysGQ7NRtiBB8sPHF7M+TMBRayDSK7Um1KdfjECCg=="},
        {"RWTdDN4go/22Gjk2B/3oH0D3Ayrnq3xkPdO/aAfxDLO+3sahplwD3rbqUFnxh4PdIxLFhPnFJvzXTLhIJOzKqXyOuB0u71/yeAA=",
         "RdqSYPa9sFXgH5raOq8i/wwBTMXlX7KB7HDC9T9WYC3Id0t42SKCsQGH6aoyujeAhiCso++SCe5zi3oV2RlTDg=="},
    };
    for (const auto& [of_content, of_comment] : signatures) {
        // The second signature covers the first one and the trusted comment together. The
        // untrusted comment is covered by neither, so "-" does as well as any text there.
        const auto file =
            fmt::format("untrusted comment: -\n{}\ntrusted comment: version:2.0.0\n{}\n", of_content, of_comment);
        EXPECT_EQ(must(verify_minisign(key, base64_encode(file), "an installer")), "version:2.0.0");
    }
}

TEST(Version, OrdersByPrecedence) {
    // Numeric parts compare as numbers, 2 before 10, and come before parts with letters. A longer
    // list of parts follows a shorter one that it extends, and a release follows its pre-releases.
    // The leading "v" is accepted.
    const auto ascending = split(
        "0.9.9 1.0.0-2 1.0.0-10 1.0.0-a 1.0.0-a.1 1.0.0-a.b 1.0.0-a-b v1.0.0 1.2.0-ra57.44 1.2.0 1.9.0 1.10.0", ' ');
    // Comparing neighbours is enough for the whole list if the order is transitive.
    for (std::size_t i = 1; i < ascending.size(); ++i) {
        EXPECT_TRUE(Version::parse(ascending[i - 1]).value() < Version::parse(ascending[i]).value()) << ascending[i];
    }
    // Refused are too few or too many numbers, a letter in place of a number, an empty pre-release
    // part, a character not allowed in build metadata and a leading minus.
    for (const auto* text : {"", "1.2", "1.2.3.4", "1.2.x", "1.2.3-", "1.2.3-a..b", "1.2.3+<b>", "-1.2.3"}) {
        EXPECT_FALSE(Version::parse(text)) << text;
    }
}

}  // namespace
}  // namespace tw::updater

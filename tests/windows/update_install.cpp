// The updater's Windows path as the page drives it, up to the restart: through the dispatcher, against an update server
// on loopback, over the older package that installer.test.mjs has installed. That test runs this program under Wine, in
// a Wine prefix of its own, and names in TW_TEST_PACKAGES the folder of "older.msi" (1.1.0) and "newer.msi" (1.3.0),
// and in TW_TEST_INSTALLED where they install to. Only the older package holds "resources\retired.txt".

#include "app/app_state.h"
#include "app/commands/commands.h"
#include "app/exit.h"
#include "app/test_app.h"
#include "base/product.h"
#include "support/fake_server.h"
#include "support/memory_credentials.h"
#include "support/minisign_signer.h"
#include "support/results.h"
#include "updater/prepared_update.h"

namespace tw::app {
namespace {

using test::must;

Path given_folder(std::string_view variable) {
    return to_path(platform::get_env(variable).value());
}

class UpdateInstall : public testing::Test {
protected:
    UpdateInstall() {
        platform::set_env("TIDEWELL_UPDATE_URL", site.url() + "/latest.json");
        platform::set_env("TIDEWELL_UPDATE_KEY", signer.public_key());
        state = std::make_unique<AppState>(
            Surroundings{resources.path(), std::make_unique<test::MemoryCredentials>(), /*gateway_port=*/1});
        dispatcher = std::make_unique<Dispatcher>(all_commands(*state));
    }
    ~UpdateInstall() override { run_exit_steps(*state); }

    void publish(std::string_view version, const std::string& package, const std::string& signature) {
        site.on("GET /Tidewell.msi", 200, package);
        site.on("GET /latest.json",
                200,
                fmt::format(R"({{"version":"{}","platforms":{{"windows-x86_64":{{"url":"{}","signature":"{}"}}}}}})",
                            version,
                            site.url() + "/Tidewell.msi",
                            signature));
    }

    [[nodiscard]] bool holds_older_package() const { return platform::is_file(installed / "resources/retired.txt"); }

    std::string call(std::string command, std::string payload = "{}") {
        return app::call(*dispatcher, std::move(command), std::move(payload));
    }

    const Path packages = given_folder("TW_TEST_PACKAGES");
    const Path installed = given_folder("TW_TEST_INSTALLED");
    const std::string older = must(platform::read_file(packages / "older.msi"));
    const std::string newer = must(platform::read_file(packages / "newer.msi"));
    const platform::TemporaryFolder resources = must(platform::TemporaryFolder::create("tidewell-resources-"));
    const test::MinisignSigner signer;
    test::FakeServer site;
    std::unique_ptr<AppState> state;
    std::unique_ptr<Dispatcher> dispatcher;
};

TEST_F(UpdateInstall, PreparesOnlyASignedNewerPackageAndReplacesNothingWhileTidewellRuns) {
    ASSERT_TRUE(holds_older_package());

    // A program, which is no package; a small one, since on a busy machine Wine broke off downloads of this 100 MB one.
    const auto program = must(platform::read_file(must(platform::sibling_program("tw_test_child"))));
    const std::tuple<std::string, std::string, std::string, std::string> refused[] = {
        {"1.3.0",
         newer,
         test::MinisignSigner().sign(newer, "version:1.3.0"),
         R"(rejected: "the signature does not match the download")"},
        {"1.3.0",
         older,
         signer.sign(older, "version:1.1.0"),
         R"(rejected: "the signature is for another version than the one offered")"},
        {"1.3.0",
         program,
         signer.sign(program, "version:1.3.0"),
         R"(rejected: "the update is not a Windows Installer package")"},
        {"1.1.0", older, signer.sign(older, "version:1.1.0"), R"(rejected: "Check for upgrades first.")"},
    };
    for (const auto& [version, package, signature, answer] : refused) {
        publish(version, package, signature);
        call("updater.check", R"({"timeout":15000})");
        EXPECT_EQ(call("updater.download_and_install"), answer) << version;
        EXPECT_TRUE(holds_older_package()) << answer;
    }

    publish("1.3.0", newer, signer.sign(newer, "timestamp:1\tfile:Tidewell.msi\tversion:1.3.0"));
    EXPECT_EQ(
        call("updater.check", R"({"timeout":15000})"),
        fmt::format(R"({{"version":"1.3.0","currentVersion":"{}","body":"","installs":true}})", product::kVersion));
    // Windows replaces no program that runs: the package waits for Tidewell's exit, which installer.test.mjs tries.
    EXPECT_EQ(call("updater.download_and_install"), "null");
    EXPECT_TRUE(holds_older_package());
    EXPECT_EQ(call("updater.last_install"), "null");

    // Recorded before the answer, for the next start should this run never get to its exit. This one ends without
    // its exit steps, so it removes what it prepared, which that start would install.
    const auto record = must(platform::app_data_dir()) / "prepared-update.json";
    const auto prepared = must(json::parse<updater::PreparedUpdate>(must(platform::read_file(record))));
    EXPECT_EQ(prepared.version, "1.3.0");
    EXPECT_TRUE(must(platform::read_file(to_path(prepared.folder) / "Tidewell-setup.msi")) == newer);
    must(platform::remove_tree(to_path(prepared.folder)));
    must(platform::remove_file(record));
}

}  // namespace
}  // namespace tw::app

#include "gateway/startup.h"

#include "crypto/hash.h"
#include "gateway/bootstrap.h"
#include "gateway/config_fixture.h"
#include "gateway/plugin.h"

namespace tw::gateway {
namespace {

class StartupTest : public ConfigTest {
protected:
    Path resources = home / "resources";
    Path installed = beside("extensions") / "nimbra";
};

TEST_F(StartupTest, TheFirstRunWritesAMinimalConfiguration) {
    EXPECT_FALSE(must(prepare_gateway(config, resources)));
    Json document = config.read();
    EXPECT_EQ(document.erase("$schema"), 1U);
    EXPECT_EQ(document, parsed(R"({"gateway": {"auth": {"mode": "none"}, "bind": "loopback", "mode": "local"},
        "update": {"auto": {"enabled": false}, "checkOnStart": false}})"));
}

TEST_F(StartupTest, AFolderInPlaceOfTheFileEndsStartUp) {
    must(platform::create_folders(config.path()));
    EXPECT_THAT(error_of(prepare_gateway(config, resources)), HasSubstr("chat.json: "));
}

TEST_F(StartupTest, AnOldInstallationKeepsItsKeyAndPaidModels) {
    const Path legacy = home.write("roaming/Tidewell/vavorodo.json", R"({"gateway": {"auth": "token"},
        "models": {"providers": {"nimbra": {"apiKey": "key", "baseUrl": "http://cloud",
            "models": [{"id": "direct-orca-max", "name": "Edited"}]}}}})");
    EXPECT_TRUE(must(prepare_gateway(config, resources)));
    EXPECT_FALSE(platform::path_exists(legacy));
    EXPECT_EQ(platform::get_env("NIMBRA_API_KEY"), "key");
    EXPECT_EQ(config.read()["gateway"]["auth"], parsed(R"({"mode": "token"})"));
    EXPECT_EQ(config.read()["update"]["checkOnStart"], false);

    configure_for_tier(config, std::nullopt);
    configure_for_tier(config, Tier::Pro);
    EXPECT_EQ(entry()["models"].size(), 20U);
    EXPECT_EQ(entry()["models"][0]["name"], "Edited");
}

TEST_F(StartupTest, ALegacyFileIsMovedByteForByte) {
    constexpr std::string_view kBytes = "{ \"gateway\" :{\"mode\":\"local\"}}\r\n";
    const Path legacy = home.write("roaming/Tidewell/vavorodo.json", kBytes);
    EXPECT_EQ(
        errors_of([&] { migrate_legacy_user_config(config); }),
        fmt::format(
            "[tidewell] migrated user config {} → {} (rc56.0 Bucket 2)\n", to_text(legacy), to_text(config.path())));
    EXPECT_EQ(stored(), kBytes);
    EXPECT_FALSE(platform::path_exists(legacy));
    EXPECT_THAT(errors_of([&] { migrate_legacy_user_config(config); }), HasSubstr("no migration needed"));
}

TEST_F(StartupTest, WithoutATierOnlyAMissingModelIsSeeded) {
    const auto model = [&] { return config.read()["agents"]["defaults"]["model"]; };
    store("{}");
    configure_for_tier(config, std::nullopt);
    EXPECT_EQ(model()["primary"], "nimbra/velmora-lite-1");

    configure_for_tier(config, Tier::Pro);
    Json paid = model();
    paid["fallbacks"].push_back("nimbra/mine");
    Json document = config.read();
    document["agents"]["defaults"]["model"] = paid;
    store(json::pretty(document));
    configure_for_tier(config, std::nullopt);
    EXPECT_EQ(model(), paid);
    configure_for_tier(config, Tier::Free);
    EXPECT_EQ(model()["primary"], "nimbra/velmora-lite-1");
}

TEST_F(StartupTest, ASignedInStartLeavesASettledConfigurationAlone) {
    set_key("key");
    const auto start = [&] {
        EXPECT_TRUE(must(prepare_gateway(config, resources)));
        configure_for_tier(config, Tier::Pro);
    };
    start();
    pin();
    start();
    EXPECT_TRUE(is_pinned());
}

TEST_F(StartupTest, ALegacyFileThatFailedToMoveIsMovedAtTheNextStart) {
    const Path legacy = home.write("roaming/Tidewell/vavorodo.json", "{broken");
    EXPECT_THAT(errors_of([&] { migrate_legacy_user_config(config); }), HasSubstr("is not valid JSON"));
    EXPECT_FALSE(platform::path_exists(config.path()));
    // Start-up then writes a configuration of its own, which must not count as one that supersedes the old.
    EXPECT_THAT(errors_of([&] { must(prepare_gateway(config, resources)); }), HasSubstr("rolled back"));
    EXPECT_TRUE(platform::path_exists(legacy));
    EXPECT_EQ(config.read()["gateway"]["mode"], "local");
    EXPECT_THAT(errors_of([&] { must(prepare_gateway(config, resources)); }), HasSubstr("rolled back"));

    home.write("roaming/Tidewell/vavorodo.json", R"({"gateway": {"auth": "token"}, "mine": 1})");
    EXPECT_THAT(errors_of([&] { must(prepare_gateway(config, resources)); }), HasSubstr("migrated user config"));
    EXPECT_FALSE(platform::path_exists(legacy));
    EXPECT_EQ(config.read()["mine"], 1);
    EXPECT_EQ(config.read()["gateway"]["auth"], parsed(R"({"mode": "token"})"));

    home.write("roaming/Tidewell/vavorodo.json", "{}");
    EXPECT_THAT(errors_of([&] { must(prepare_gateway(config, resources)); }), HasSubstr("no migration needed"));
    EXPECT_EQ(config.read()["mine"], 1);
}

TEST_F(StartupTest, ALegacyFileStaysWhenItIsSuperseded) {
    const Path legacy = home.write("roaming/Tidewell/vavorodo.json", "{}");
    store("[]");
    migrate_legacy_user_config(config);
    EXPECT_TRUE(platform::path_exists(legacy));
    EXPECT_EQ(stored(), "[]");
}

TEST_F(StartupTest, TheCheckSaysOkOnlyOfASoundFile) {
    for (const auto& [content, verdict] : {std::pair{"{}", ": ok"}, {" ", "is empty"}, {"{", "is not valid JSON"}}) {
        store(content);
        const auto printed = errors_of([&] { check_chat_json(config); });
        EXPECT_THAT(printed, HasSubstr(verdict));
        EXPECT_EQ(std::ranges::count(printed, '\n'), 1);
    }
}

TEST_F(StartupTest, ThePluginIsCopiedOnlyWhenTheShippedFilesChange) {
    EXPECT_EQ(must(install_gateway_plugin(resources)), PluginInstallOutcome::SourceMissing);
    home.write("resources/nimbra-plugin/vavorodo.plugin.json", "{}");
    home.write("resources/nimbra-plugin/index.js", "one");
    home.write("resources/nimbra-plugin/stray.js", "");
    EXPECT_EQ(must(install_gateway_plugin(resources)), PluginInstallOutcome::InstalledFresh);
    EXPECT_EQ(
        must(platform::read_file(installed / ".tidewell-installed-sha256")),
        fmt::format("vavorodo.plugin.json {}\nindex.js {}\n", crypto::sha256_hex("{}"), crypto::sha256_hex("one")));
    EXPECT_EQ(parsed(must(platform::read_file(installed / "vavorodo.plugin.json"))),
              parsed(R"({"configSchema": {"additionalProperties": true, "properties": {}, "type": "object"}})"));
    EXPECT_FALSE(platform::path_exists(installed / "stray.js"));
    EXPECT_EQ(must(install_gateway_plugin(resources)), PluginInstallOutcome::NoChange);

    home.write("resources/nimbra-plugin/index.js", "two");
    EXPECT_EQ(must(install_gateway_plugin(resources)), PluginInstallOutcome::InstalledFresh);
    EXPECT_EQ(must(platform::read_file(installed / "index.js")), "two");
}

TEST_F(StartupTest, ABrokenPluginManifestIsReportedEveryTime) {
    home.write("resources/nimbra-plugin/vavorodo.plugin.json", "{");
    for (int start = 0; start < 2; ++start) {
        EXPECT_THAT(error_of(install_gateway_plugin(resources)), StartsWith("parse manifest: "));
    }
}

}  // namespace
}  // namespace tw::gateway

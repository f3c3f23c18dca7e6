#include <sstream>

#include "base/uuid.h"
#include "crypto/hash.h"
#include "modules/checksums.h"
#include "modules/fixture.h"
#include "modules/local_modules.h"
#include "modules/paths.h"
#include "modules/swap.h"
#include "platform/log.h"
#include "platform/system.h"
#include "support/fake_server.h"

namespace tw::modules {
namespace {

const std::string kBackup = fmt::format("weather.old-{}", platform::process_id());

/// What the next start would register from the modules folder in `data_dir`, each as "id version".
std::vector<std::string> after_restart(const Path& data_dir) {
    ModuleRegistry registry;
    LocalModules(registry, data_dir, {}, {}).discover(data_dir / "resources");
    std::vector<std::string> found;
    for (const auto& module : registry.list()) {
        found.push_back(module.id + " " + module.version);
    }
    return found;
}

TEST(Manifest, FillsInDefaultsAndWritesEveryKey) {
    const auto manifest =
        json::parse<ModuleManifest>(R"({"id":"a","name":"A","version":"1","minTwVersion":"","binary":["x"],"icon":1})");
    EXPECT_EQ(json::compact(must(manifest)),
              R"({"id":"a","name":"A","subtitle":null,"version":"1","minTwVersion":"","description":"",)"
              R"("binary":{"name":"x","type":"sidecar"},"commands":[],"uiHooks":[],"assets":[],"author":null,)"
              R"("homepage":null,"publisherIcon":null})");
}

TEST(Manifest, IsListedWithSnakeCaseKeys) {
    EXPECT_EQ(
        json::compact(InstalledModuleInfo{.id = "a", .install_dir = "/m/a", .commands = {{"c", "act", ""}}}),
        R"({"id":"a","name":"","subtitle":null,"version":"","description":"","installed":true,"install_dir":"/m/a",)"
        R"("commands":[{"command":"c","action":"act","description":""}],"ui_hooks":[],"author":null,)"
        R"("publisher_icon":null})");
}

TEST(Manifest, RefusesWhatDoesNotReadAsOneAndSaysWhy) {
    const std::string base = R"("id":"a","name":"A","version":"1","minTwVersion":"1")";
    const auto with = [&](std::string_view members) { return fmt::format("{{{},{}}}", base, members); };
    const auto deep = std::string(200, '[') + std::string(200, ']');
    const std::pair<std::string, std::string> cases[] = {
        {with(R"("binary":["x"],"subtitle":null,"Id":1,"extra":)" + deep), ""},
        {with(R"("binary":{"name":"x"},"assets":[{"name":"m","kind":"k","sizeBytes":18446744073709551615}])"), ""},
        {with(R"("binary":{"name":"x"},"assets":[["m","k",null,0]])") + " \n", ""},
        {"{}", "missing field `id` at line 1 column 2"},
        {R"({"id":"a","version":"1","minTwVersion":"1"})", "missing field `name` at line 1 column 43"},
        {R"({"Id":"a","name":"A","version":"1","minTwversion":"1","binary":["x"]})",
         "missing field `id` at line 1 column 69"},
        {with(R"("binary":["x"],"description":null)"), "invalid type: null, expected a string at line 1 column 87"},
        {with(R"("binary":["x"],"commands":null)"), "invalid type: null, expected a sequence at line 1 column 84"},
        {with(R"("binary":["x"],"name":"A")"), "duplicate field `name` at line 1 column 75"},
        {with(R"("binary":"x")"), R"(invalid type: string "x", expected struct BinarySpec at line 1 column 66)"},
        {with(R"("binary":[])"), "invalid length 0, expected struct BinarySpec with 2 elements at line 1 column 65"},
        {with(R"("binary":{"type":"x"})"), "missing field `name` at line 1 column 75"},
        {with(R"("binary":["x"],"commands":[{"command":"c"}])"), "missing field `action` at line 1 column 96"},
        {with(R"("binary":["x"],"assets":[{"name":"m","kind":"k","sizeBytes":-1}])"),
         "invalid value: integer `-1`, expected u64 at line 1 column 116"},
        {with(R"("binary":["x"],"assets":[{"name":"m","kind":"k","sizeBytes":1.5}])"),
         "invalid type: floating point `1.5`, expected u64 at line 1 column 117"},
        {with(R"("binary":["x"],"assets":[{"name":"m","kind":"k","sizeBytes":-0}])"),
         "invalid type: floating point `-0.0`, expected u64 at line 1 column 116"},
        {R"(["a","A"])", "invalid length 3, expected struct ModuleManifest with 13 elements at line 1 column 9"},
        {with(R"("binary":["x"])") + "\n{}", "trailing characters at line 2 column 1"},
    };
    for (const auto& [text, expected] : cases) {
        const auto manifest = json::parse<ModuleManifest>(text);
        EXPECT_EQ(manifest ? "" : manifest.error().text, expected) << text;
    }
}

TEST(Manifest, GatesOnTheVersionUnlessThatCannotBeRead) {
    const auto passes = [](const char* required) {
        return check_min_version({.min_tw_version = required}).has_value();
    };
    for (const auto* required : {"1.2.0-ra57.44", "1.2.0-ra57.9", "1.1.9", "9.9", "v9.0.0", "09.0.0", " 9.0.0", ""}) {
        EXPECT_TRUE(passes(required)) << required;
    }
    for (const auto* required :
         {"1.2.0", "1.2.0-ra57.45", "1.2.0-ra57.100", "1.2.0-rc100", "1.2.0-ra57.44+1", "1.10.0"}) {
        EXPECT_FALSE(passes(required)) << required;
    }
}

TEST_F(InstallerTest, ChecksumListsAreReadLeniently) {
    const std::string large(20'000, 'x');
    const auto list = fmt::format("# made by hand\r\n\r\n\t{}  bin/a tool \r\n{}\u00a0empty\nonly-a-digest\n",
                                  crypto::sha256_hex(large),
                                  crypto::sha256_hex(""));
    const auto folder = source("{}", {{"bin/a tool", large}, {"empty", ""}, {"SHA256SUMS", list}});
    EXPECT_THAT(must(verify_sha256sums(folder)), ElementsAre("bin/a tool", "empty"));
}

TEST_F(InstallerTest, WhateverIsRefusedLeavesTheEarlierVersionAndNothingElse) {
    must(installer.install_module_from_dir(source(manifest_text("1"))));
    const auto outside = to_text(home.write("outside", ""));
    const auto sums = [](std::string_view name) { return fmt::format("{}  {}", crypto::sha256_hex(""), name); };
    const struct {
        std::string manifest;
        std::string list;
        std::string error;
    } cases[] = {
        {manifest_text("2"), sums("installer.json"), "module SHA256 mismatch for 'installer.json': expected e3b0"},
        {manifest_text("2"), sums("*gone"), "module manifest invalid: SHA256SUMS references missing file: *gone"},
        {manifest_text("2"), sums("../../outside"), "module manifest invalid: SHA256SUMS references a file outside"},
        {manifest_text("2"), sums(outside), "module manifest invalid: SHA256SUMS references a file outside"},
        {manifest_text("2"), sums("."), "io error: "},
        {manifest_text("2"), "\xff\xfe", "io error: SHA256SUMS: the file is not valid UTF-8"},
        {manifest_text("2", "weather", "../../sh"), "", "module manifest invalid: binary name is not a plain"},
        {manifest_text("2", "weather", "tool", "2.0.0"), "", "module 'weather' version 2 requires TW base >= 2.0.0"},
        {manifest_text("2", "../x"), "", "module manifest invalid: "},
        {"{}", "", "module manifest invalid: JSON parse failed: missing field `id`"},
    };
    for (const auto& [manifest, list, error] : cases) {
        EXPECT_THAT(error_of(installer.install_module_from_dir(source(manifest, {{"SHA256SUMS", list}}))),
                    StartsWith(error));
        EXPECT_THAT(error_of(installer.install_from_bytes(
                        "weather", tar_gz({{"installer.json", manifest}, {"SHA256SUMS", list}}))),
                    StartsWith(error));
        EXPECT_EQ(installed_version(), "1") << error;
        EXPECT_THAT(names_in(modules), ElementsAre("weather")) << error;
    }
}

TEST_F(InstallerTest, UpgradesAgainAndAgainAndNothingComesBackAfterAnUninstall) {
    must(installer.install_module_from_dir(source(manifest_text("1"))));
    must(installer.install_from_bytes("weather", tar_gz({{"installer.json", manifest_text("2")}})));
    must(installer.install_module_from_dir(source(manifest_text("3"), {{"data/deep/file", "a\r\n\x1a\n"}})));
    must(installer.install_module_from_dir(modules / "weather"));
    EXPECT_EQ(must(platform::read_file(modules / "weather/data/deep/file")), "a\r\n\x1a\n");
    EXPECT_THAT(names_in(modules), ElementsAre(".tmp", "weather", kBackup));
    EXPECT_THAT(after_restart(home.path()), ElementsAre("weather 3"));

    home.write("modules/weather.tmp-1/installer.json", manifest_text("4"));
    must(installer.uninstall_module("weather"));
    EXPECT_EQ(installed_version(), "(none)");
    EXPECT_THAT(after_restart(home.path()), ElementsAre());
    EXPECT_EQ(error_of(installer.uninstall_module("weather")), "module 'weather' is not installed");
}

TEST_F(InstallerTest, ASwapThatFailsOrIsCutOffIsUndone) {
    must(installer.install_module_from_dir(source(manifest_text("1"))));
    EXPECT_THAT(error_of(swap_in(modules, "weather", modules / "vanished")), StartsWith("rename "));
    EXPECT_EQ(installed_version(), "1");

    // Killed between the two renames, and then killed after both.
    home.write("modules/.tmp/weather.old-7", "");
    must(platform::rename_path(modules / "weather", modules / "weather.old-7"));
    EXPECT_THAT(after_restart(home.path()), ElementsAre("weather 1"));
    home.write("modules/.tmp/weather.old-7", "");
    home.write("modules/weather.old-7/installer.json", manifest_text("0"));
    EXPECT_THAT(after_restart(home.path()), ElementsAre("weather 1"));
    EXPECT_THAT(names_in(modules / ".tmp"), ElementsAre());
}

TEST_F(InstallerTest, WhatACutLeftInTheModulesFolderIsRemovedAtTheNextStart) {
    must(installer.install_module_from_dir(source(manifest_text("1"))));
    const auto prepared = home.write("modules/weather.tmp-4f1c/installer.json", manifest_text("2")).parent_path();
    home.write("modules/.tmp/weather-4f1c.tar.gz", "partial");
    home.write("modules/.tmp/removed/tides-4f1c/bin/tool", "");
    home.write("modules/weather.old-7/installer.json", manifest_text("0"));
    EXPECT_THAT(after_restart(home.path()), ElementsAre("weather 1"));
    EXPECT_THAT(names_in(modules), ElementsAre(".tmp", "weather", "weather.old-7"));
    EXPECT_THAT(names_in(modules / ".tmp"), ElementsAre("removed"));
    EXPECT_THAT(names_in(modules / ".tmp/removed"), ElementsAre());
    EXPECT_THAT(
        must(platform::read_file(platform::log_file_path().value())),
        HasSubstr(fmt::format("[modules] removed {}, left by an operation that was cut off", display(prepared))));
}

TEST_F(InstallerTest, TheUsersCopyOfAModuleHidesTheShippedOne) {
    home.write("modules/any-name/installer.json", manifest_text("1"));
    home.write("modules/broken/installer.json", "{");
    home.write("resources/modules/weather/installer.json", manifest_text("2"));
    home.write("resources/modules/tides/installer.json", manifest_text("3", "tides"));
    EXPECT_THAT(after_restart(home.path()), ElementsAre("tides 3", "weather 1"));
}

TEST_F(InstallerTest, ADamagedModuleIsListedUntilItIsInstalledAgainOrRemoved) {
    home.write("modules/weather/installer.json", "{");
    home.write("modules/tides/bin/tool", "");
    home.write("resources/modules/broken/installer.json", "{");
    home.write("resources/modules/weather/installer.json", manifest_text("2"));
    LocalModules(registry, home.path(), {}, {}).discover(home / "resources");
    const auto damaged = [&] {
        std::vector<std::string> found;
        for (const auto& module : registry.damaged()) {
            found.push_back(fmt::format("{} {} {}", module.id, module.install_dir, module.error));
        }
        return found;
    };
    // The shipped copy serves meanwhile; a damaged one that ships with the program is no matter for the user.
    EXPECT_EQ(installed_version(), "2");
    EXPECT_THAT(damaged(),
                ElementsAre(StartsWith("tides " + display(modules / "tides") + " module manifest invalid: "),
                            StartsWith("weather " + display(modules / "weather") + " module manifest invalid: ")));

    must(installer.install_module_from_dir(source(manifest_text("3"))));
    EXPECT_THAT(damaged(), ElementsAre(StartsWith("tides ")));
    must(installer.uninstall_module("tides"));
    EXPECT_THAT(damaged(), ElementsAre());
    EXPECT_FALSE(platform::path_exists(modules / "tides"));
}

TEST_F(InstallerTest, ModulesAreReportedInTheOrderOfTheirFolder) {
    for (const auto* id : {"one", "two", "three", "four", "five", "six"}) {
        const bool broken = std::string_view(id).size() == 4;
        home.write(fmt::format("modules/{}/installer.json", id), broken ? "{" : manifest_text("1", id));
    }
    std::string expected;
    for (const auto& folder : must(platform::list_folder(modules))) {
        expected += to_text(folder.filename()).size() == 4 ? "skipping " : "discovered ";
    }

    testing::internal::CaptureStderr();
    open_module_registry(registry, modules);
    std::istringstream lines(testing::internal::GetCapturedStderr());
    std::string reported;
    for (std::string line; std::getline(lines, line);) {
        reported += line.starts_with("[modules] skipping") ? "skipping " : "discovered ";
    }
    EXPECT_EQ(reported, expected);
}

TEST_F(InstallerTest, AnUnsafeIdTouchesNothing) {
    for (const auto& id :
         {std::string(), std::string("Weather"), std::string(".."), std::string("a/b"), std::string(65, 'a')}) {
        const auto refusal = "module manifest invalid: unsafe module id: " + id;
        EXPECT_EQ(error_of(installer.install_module_from_dir(source(manifest_text("1", id)))), refusal);
        EXPECT_EQ(error_of(installer.install_from_url(id, test::kDeadUrl)), refusal);
        EXPECT_EQ(error_of(installer.uninstall_module(id)), refusal);
    }
    EXPECT_FALSE(platform::path_exists(modules));
}

TEST_F(InstallerTest, ASourceThatHoldsTheModulesFolderIsNotCopiedIntoItself) {
    home.write("installer.json", manifest_text("1"));
    EXPECT_THAT(error_of(installer.install_module_from_dir(home.path())), HasSubstr("holds the modules folder"));
}

TEST_F(InstallerTest, LiftsAModuleOutOfItsWrapperAndKeepsEveryNameInside) {
    const std::string large(3'000'000, 'x');
    must(installer.install_from_bytes("weather",
                                      tar_gz({{"./pkg/installer.json", manifest_text("1")},
                                              {"pkg/pkg/large", large},
                                              {"pkg/twin", "pkg/pkg/large", TarEntry::HardLink},
                                              {"/README", "read me"},
                                              {"../evil", "x"},
                                              {"pkg/../../evil", "x"}})));
    EXPECT_THAT(names_in(modules), ElementsAre("weather"));
    EXPECT_THAT(names_in(modules / "weather"), ElementsAre("README", "installer.json", "pkg", "twin"));
    EXPECT_TRUE(must(platform::read_file(modules / "weather/twin")) == large);
}

TEST_F(InstallerTest, AFailedDownloadSaysWhyAndLeavesNoFile) {
    test::FakeServer server;
    const auto archive =
        tar_gz({{"installer.json", manifest_text("1")}, {"noise", crypto::blake2b512("a") + crypto::blake2b512("b")}});
    const auto redirect = [&](const std::string& route, const std::string& target) {
        server.on(route, [=](const auto&) { return net::HttpResponse{302, "", {{"Location", target}}}; });
    };
    server.on("GET /good", 200, archive);
    server.on("GET /cut", 200, archive.substr(0, 200));
    server.on("GET /page", 200, "<html>");
    server.on("GET /empty", 200, "");
    server.on("GET /odd", 599, "");
    redirect("GET /moved", "/good");
    redirect("GET /downgrade", "http://modules.example/good");

    const std::pair<std::string, std::string> cases[] = {
        {server.url() + "/gone", "module download failed: HTTP 404 Not Found from " + server.url() + "/gone"},
        {server.url() + "/odd", "module download failed: HTTP 599 <unknown status code> from " + server.url() + "/odd"},
        {server.url() + "/cut", "module download failed: extract tarball into "},
        {server.url() + "/page", "module download failed: extract tarball into "},
        {server.url() + "/empty", "module download failed: extract tarball into "},
        {server.url() + "/downgrade", "https is required"},
        {"http://modules.example/good", "https is required"},
        {test::kDeadUrl, "module download failed: fetch " + test::kDeadUrl},
    };
    for (const auto& [url, error] : cases) {
        EXPECT_THAT(error_of(installer.install_from_url("weather", url)), HasSubstr(error)) << url;
    }
    EXPECT_EQ(error_of(installer.install_from_url("tides", server.url() + "/good")),
              "module manifest invalid: manifest id mismatch: expected tides, got weather");
    must(installer.install_from_url("weather", server.url() + "/moved"));
    EXPECT_THAT(names_in(modules), ElementsAre(".tmp", "weather"));
    EXPECT_THAT(names_in(modules / ".tmp"), ElementsAre());
}

TEST_F(InstallerTest, AFailureOnThisMachineNamesThePlaceAndSaysWhatKindItIs) {
    // The archive is taken away under the download's feet.
    test::FakeServer server;
    server.on("GET /module", [&](const auto&) {
        const auto archive_file = must(platform::list_folder(staging_folder(modules))).at(0);
        must(platform::remove_file(archive_file));
        must(platform::create_folders(archive_file / "in the way"));
        return net::HttpResponse{200, tar_gz({{"installer.json", manifest_text("1")}})};
    });
    EXPECT_THAT(error_of(installer.install_from_url("weather", server.url() + "/module")), StartsWith("io error: "));

    must(platform::remove_tree(modules));
    home.write("modules", "");
    const auto error = error_of(installer.install_from_bytes("weather", tar_gz({{"installer.json", "{}"}})));
    const auto named = "module download failed: create extract dir " + to_text(modules / "weather.tmp-");
    ASSERT_THAT(error, StartsWith(named));
    const auto uuid = error.substr(named.size(), 36);
    EXPECT_TRUE(Uuid::parse(uuid)) << error;
    EXPECT_EQ(uuid.at(14), '4') << error;
    EXPECT_EQ(error.substr(named.size() + 36, 2), ": ") << error;
}

}  // namespace
}  // namespace tw::modules

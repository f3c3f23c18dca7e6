#include "gateway/launcher.h"

#include "base/product.h"
#include "gateway/config_fixture.h"

namespace tw::gateway {
namespace {

using Arguments = std::vector<std::string>;

std::string outcome_of(const Arguments& arguments) {
    const auto settings = parse_launcher_arguments(arguments);
    if (!settings) return settings.error().text;
    if (settings->help) return "help";
    return fmt::format("{} {} {} {}{}",
                       settings->port,
                       settings->bind,
                       settings->auth,
                       settings->log_level,
                       settings->until_input_ends ? " until-input-ends" : "");
}

TEST(Launcher, ReadsArgumentsInOrder) {
    const std::string required = "--gateway-port <N> is required";
    const std::string range = "--gateway-port value is not a valid integer in the range 1024-65535";
    const std::pair<Arguments, std::string> cases[] = {
        {{"--gateway-port", "+01024"}, "1024 loopback none info"},
        {{"--bind", "--auth", "--gateway-port", "65535", "--log-level", "debug"}, "65535 --auth none debug"},
        {{"--gateway-port", "8080", "--bind", "lan", "--bind"}, "8080 loopback none info"},
        {{"--until-input-ends", "--gateway-port", "8080", "--until-input-ends"},
         "8080 loopback none info until-input-ends"},
        {{"--bind", "--until-input-ends", "--gateway-port", "8080"}, "8080 --until-input-ends none info"},
        {{"--gateway-port", "8080", "-h", "--nonsense"}, "help"},
        {{"--gateway-port=8080", "--help"}, "unknown arg: --gateway-port=8080"},
        {{}, required},
        {{"--gateway-port", "8080", "--gateway-port"}, required},
        {{"--gateway-port", "1023", "--help"}, range},
        {{"--gateway-port", "65536"}, range},
        {{"--gateway-port", "-8080"}, range},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(outcome_of(arguments), expected);
}

TEST(Launcher, ABadCommandLineGetsTheBannerTheReasonAndTheUsageAndExitsWithOne) {
    const std::string banner = "[tidewell-launcher] tidewell-launcher v" + std::string(product::kVersion) + " (build ";
    const std::string usage = "tidewell-launcher — boots VavoRodo gateway from bundled resources.\n\nUsage:\n";
    const std::pair<Arguments, std::string> cases[] = {
        {{}, "[tidewell-launcher] --gateway-port <N> is required"},
        {{"--port", "8080", "--help"}, "[tidewell-launcher] unknown arg: --port"},
        {{"--gateway-port", "80"},
         "[tidewell-launcher] --gateway-port value is not a valid integer in the range 1024-65535"},
        {{"--help"}, ""},
    };
    for (const auto& [arguments, reason] : cases) {
        testing::internal::CaptureStderr();
        const int code = run_launcher(arguments);
        const auto printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, reason.empty() ? 0 : 1) << printed;
        EXPECT_THAT(printed, StartsWith(banner));
        EXPECT_THAT(printed, HasSubstr(" UTC)\n" + reason + (reason.empty() ? "" : "\n") + usage));
        EXPECT_THAT(printed, testing::EndsWith("  N  gateway exit code propagated\n\n"));
    }
}

TEST(Launcher, PrefersTheNearestResources) {
    const test::TempHome home;
    const Path bin = home / "top/app/bin";
    platform::set_env("TIDEWELL_RESOURCE_DIR", to_text(home / "given"));
    EXPECT_THAT(error_of(find_launcher_resources(bin)), HasSubstr("could not locate resources directory"));

    for (const std::string folder :
         {"top/resources", "top/app/bin/resources", "top/app/resources", "top/app/bin", "given"}) {
        home.write(folder + "/tidewell-gateway.mjs", "");
        EXPECT_EQ(must(find_launcher_resources(bin)), home / folder);
    }
}

TEST(Launcher, NamesTheFirstMissingResource) {
    const test::TempHome home;
    const auto command = [&] { return gateway_command(home.path(), {.log_level = ""}, platform::System::Windows); };
    for (const std::string name : {"node.exe", "tidewell-gateway.mjs", "package.json", "node_modules/"}) {
        EXPECT_THAT(error_of(command()), StartsWith("bundle is missing required resource: " + name));
        home.write(name.ends_with('/') ? name + "package" : name, "");
    }
    EXPECT_EQ(must(command()).env.at("VAVORODO_LOG_LEVEL"), std::nullopt);
}

TEST(Launcher, NeverTurnsAFailureIntoSuccess) {
    EXPECT_EQ(launcher_exit_code(255), 255);
    EXPECT_EQ(launcher_exit_code(256), 1);
    EXPECT_EQ(launcher_exit_code(static_cast<int>(0xC0000005)), 1);
}

}  // namespace
}  // namespace tw::gateway

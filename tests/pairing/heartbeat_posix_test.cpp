/*
 * Tests the probe for this computer's tailnet address and the background thread that reports it to
 * the registry. A shell script named `tailscale` stands in for the real program, and each test
 * rewrites it to choose what the probe sees.
 */
#include "pairing/desktop_fixture.h"
#include "pairing/heartbeat.h"

namespace tw::pairing {
namespace {

using namespace std::chrono_literals;
using test::must;

class Heartbeat : public DesktopFixture {
protected:
    // PATH holds just this folder, so a `tailscale` installed on the machine is not found. For the
    // same reason a script has to call /bin/sleep by its full path.
    Heartbeat() { platform::set_env("PATH", to_text(home / "bin")); }

    void install_tailscale(const std::string& script) {
        home.write("bin/tailscale", "#!/bin/sh\n" + script, platform::Access::Executable);
    }

    /// Lets the heartbeat run until it has sent two requests, and returns the last one's body.
    std::string beat() {
        const auto before = registry.requests().size();
        const auto thread = start_pairing_heartbeat(commands, 50123, {.interval = 5ms});
        // Two requests rather than one, so that a first round has time to end and to write its log
        // line before the caller looks at it.
        EXPECT_TRUE(test::eventually([&] { return registry.requests().size() >= before + 2; }));
        return registry.requests("PUT " + path + "/heartbeat").back().body;
    }
};

TEST_F(Heartbeat, BelievesOnlyAPromptAndPlainAddress) {
    // Blank lines before the address, blanks around it and a carriage return are all put up with;
    // the line after it is not looked at.
    install_tailscale(R"(printf ' \n 100.64.0.7\r\nfd7a::1\n')");
    EXPECT_EQ(probe_tailnet_address(30s), "100.64.0.7");
    // Refused are no output, an octet with a leading zero, an IPv6 address in first place, and a
    // good address from a program that then fails. The 30 seconds keep a slow machine from being
    // the cause.
    for (const auto* script : {"", "echo 100.064.0.7", "echo fd7a::1; echo 100.64.0.7", "echo 100.64.0.7; exit 1"}) {
        install_tailscale(script);
        EXPECT_EQ(probe_tailnet_address(30s), std::nullopt) << script;
    }
    install_tailscale("echo 100.64.0.7; /bin/sleep 1000");
    EXPECT_EQ(probe_tailnet_address(50ms), std::nullopt);
}

TEST_F(Heartbeat, AdvertisesTheEndpointAndSweepsExpiredSessions) {
    must(commands.restore_pairing_identity());
    // This session ends at second 1. Counted at time 0 below it would still be active, so a count
    // of 0 proves that the heartbeat removed it.
    must(commands.sessions().insert_session({"old"}, 1, 0));
    EXPECT_EQ(beat(), R"({"endpoint":null,"endpoint_kind":"relay"})");
    EXPECT_EQ(commands.sessions().active_session_count(0), 0U);

    install_tailscale("echo 100.64.0.7");
    registry.on("PUT " + path + "/heartbeat", 500, "error 404");
    testing::internal::CaptureStderr();
    EXPECT_EQ(beat(), R"({"endpoint":"http://100.64.0.7:50123","endpoint_kind":"tailnet"})");
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::HasSubstr("HTTP 500: error 404 (will retry next tick)"));
}

}  // namespace
}  // namespace tw::pairing

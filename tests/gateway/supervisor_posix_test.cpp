#include <csignal>

#include "base/text.h"
#include "gateway/config_fixture.h"
#include "gateway/probe.h"
#include "gateway/supervisor.h"
#include "net/http_client.h"
#include "platform/process.h"
#include "support/fake_server.h"

namespace tw::gateway {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using testing::EndsWith;

/// Serves its process id, and reports a rejected key whenever it is asked for /assets/. Asked for /stream, it streams
/// ten parts to that client while it does nothing else for a second, as a gateway busy with one answer may; asked for
/// /slow, it answers every later request after 400 ms; asked for /hush, it holds every later request unanswered and
/// says "held" for each. Ended by TERM, it closes the connections that it holds, and its port only once it has taken
/// one more, as a process that ends may close its files in any order.
constexpr std::string_view kGateway = R"(
import { createServer } from "node:http";
let delay = 0;
let hushed = false;
const held = [];
const server = createServer((request, response) => {
  if (hushed) return held.push(request.socket) && console.log("held");
  if (request.url === "/hush") hushed = true;
  if (request.url === "/assets/") console.log("[model-fetch] response provider=nimbra status=401");
  if (request.url === "/slow") delay = 400;
  else if (delay) return setTimeout(() => response.end(String(process.pid)), delay);
  if (request.url === "/stream") {
    console.log("streaming");
    for (let part = 0; part < 10; part++) {
      response.write(`part ${part}\n`);
      for (const end = Date.now() + 100; Date.now() < end; );
    }
  }
  response.end(String(process.pid));
}).listen(Number(process.argv[4]), "127.0.0.1");
process.on("SIGTERM", () => {
  for (const socket of held) socket.destroy();
  server.once("connection", (socket) => {
    server.close();
    socket.destroy();
    process.exit(0);
  });
});
)";

std::uint16_t free_port() {
    return test::FakeServer().port();
}

/// Drives the real launcher and a real Node.js.
class SupervisorTest : public ConfigTest {
protected:
    SupervisorTest() {
        home.write("resources/tidewell-gateway.mjs", kGateway);
        home.write("resources/package.json", "{}");
        must(platform::create_folders(home / "resources/node_modules"));
        std::filesystem::create_symlink(platform::find_on_path("node").value(), home / "resources/node");
        set_key("key");
    }
    ~SupervisorTest() override { std::ignore = supervisor.stop_gateway(); }

    [[nodiscard]] std::string ask(std::string_view path = "") const {
        return must(net::fetch({.url = gateway_url(settings.port).append(path)})).body;
    }

    Supervisor::Settings settings{
        .launcher = TW_LAUNCHER_PROGRAM, .resources = home / "resources", .port = free_port(), .key_limit = 0ms};
    Supervisor supervisor{config, settings};
};

TEST_F(SupervisorTest, StartsOneGatewayHoweverManyAsk) {
    auto rival = std::async(std::launch::async, [&] { return supervisor.start_gateway_after_login(); });
    must(supervisor.start_gateway_after_login());
    must(rival.get());
    EXPECT_TRUE(supervisor.has_launcher());
    EXPECT_THAT(home.log(), HasSubstr("idempotent no-op"));

    const auto first = ask();
    must(supervisor.refresh_gateway());
    EXPECT_NE(ask(), first);
}

/// Probes that wait briefly, and a hang limit well beyond the gateway's silences.
class SilentGatewayTest : public SupervisorTest {
protected:
    SilentGatewayTest() { settings.probe_period = 100ms; }

    [[nodiscard]] Supervisor following(Duration hang_limit) {
        settings.hang_limit = hang_limit;
        return {config, settings};
    }

    /// Starts the gateway, stops it, and asks for it once more: the gateway's process id.
    [[nodiscard]] std::string stopped_while_asked(Supervisor& watching) const {
        must(watching.start_gateway_after_login());
        auto stopped = ask();
        ::kill(parse_integer<pid_t>(stopped).value(), SIGSTOP);
        EXPECT_THAT(must(watching.start_gateway_after_login()),
                    testing::Optional(StartsWith("VavoRodo is not answering yet.")));
        return stopped;
    }

    /// Whether a gateway other than `gone` answers.
    [[nodiscard]] bool answers_instead_of(const std::string& gone) const {
        const auto answer = net::fetch({.url = gateway_url(settings.port)});
        return answer && answer->body != gone;
    }

    /// Asks again after each note, as the chat tile does, until the gateway answers; gives the notes.
    static std::vector<std::string> open_as_the_tile_does(Supervisor& supervisor) {
        std::vector<std::string> notes;
        while (const auto note = must(supervisor.start_gateway_after_login())) {
            notes.push_back(*note);
            if (notes.size() == 100) break;
        }
        return notes;
    }
};

TEST_F(SilentGatewayTest, ABusyGatewayIsToldAboutButNeitherEndedNorCut) {
    auto watching = following(20s);
    must(watching.start_gateway_after_login());
    const auto busy = ask();
    auto stream = std::async(std::launch::async, [&] { return ask("stream"); });
    ASSERT_TRUE(eventually([&] { return contains(home.log(), "[launcher.stdout] streaming"); }));

    const auto notes = open_as_the_tile_does(watching);
    ASSERT_THAT(notes, Not(testing::IsEmpty()));
    EXPECT_THAT(notes, testing::Each(StartsWith("VavoRodo is not answering yet.")));
    EXPECT_THAT(notes[0], HasSubstr("if it stays silent for 20s"));
    EXPECT_THAT(stream.get(),
                StartsWith("part 0\npart 1\npart 2\npart 3\npart 4\npart 5\npart 6\npart 7\npart 8\npart 9\n"));
    EXPECT_EQ(ask(), busy);
    EXPECT_THAT(home.log(), HasSubstr("answered after"));
    EXPECT_THAT(home.log(), Not(HasSubstr("taken as hung")));
}

TEST_F(SilentGatewayTest, AGatewayThatAnswersEveryRequestLateIsNotEnded) {
    auto watching = following(3s);
    must(watching.start_gateway_after_login());
    const auto slow = ask();
    std::ignore = ask("slow");

    EXPECT_THAT(open_as_the_tile_does(watching), Not(testing::IsEmpty()));
    EXPECT_EQ(ask(), slow);
    EXPECT_THAT(home.log(), Not(HasSubstr("taken as hung")));
}

TEST_F(SilentGatewayTest, AStoppedGatewayIsEndedAndStartedAgainOnceSilentForTheLimit) {
    auto watching = following(500ms);
    const auto stopped = stopped_while_asked(watching);
    EXPECT_TRUE(eventually([&] { return contains(home.log(), "taken as hung"); }));
    EXPECT_TRUE(eventually([&] { return answers_instead_of(stopped); }));
    EXPECT_EQ(must(watching.start_gateway_after_login()), std::nullopt);
}

// Ended with the request unanswered, it closes the connection: no answer, and a gateway to start again at once, also
// when its port takes one more connection as it ends.
TEST_F(SupervisorTest, AGatewayThatEndsWhileTheChatWaitsForItsAnswerIsStartedAgain) {
    settings.probe_period = 60s;
    Supervisor waiting(config, settings);
    must(waiting.spawn_launcher_and_wait());
    for (const int signal : {SIGKILL, SIGTERM}) {
        const auto ended = ask();
        std::ignore = ask("hush");
        const auto told = home.log().size();
        auto opening = std::async(std::launch::async, [&] { return waiting.start_gateway_after_login(); });
        ASSERT_TRUE(eventually([&] { return contains(home.log().substr(told), "[launcher.stdout] held"); }));
        ::kill(parse_integer<pid_t>(ended).value(), signal);

        EXPECT_EQ(must(opening.get()), std::nullopt) << strsignal(signal);
        EXPECT_NE(ask(), ended);
    }
    EXPECT_THAT(home.log(), Not(HasSubstr("idempotent no-op")));
}

TEST_F(SilentGatewayTest, AStoppedGatewayThatIsKilledWhileFollowedIsStartedAgainAtOnce) {
    auto watching = following(1h);
    const auto killed = stopped_while_asked(watching);
    ::kill(parse_integer<pid_t>(killed).value(), SIGKILL);

    EXPECT_TRUE(eventually([&] { return contains(home.log(), "went away after"); })) << home.log();
    EXPECT_TRUE(eventually([&] { return answers_instead_of(killed); }));
    EXPECT_THAT(home.log(), Not(HasSubstr("answered after")));
    EXPECT_EQ(must(watching.start_gateway_after_login()), std::nullopt);
}

TEST_F(SupervisorTest, TheGatewayOutlivesTheApplicationUntilTheNextLaunch) {
    must(Supervisor(config, settings).spawn_launcher_and_wait());
    const auto orphan = ask();
    must(supervisor.spawn_launcher_and_wait());
    EXPECT_THAT(home.log(), HasSubstr("killed orphan pid " + orphan));
    EXPECT_NE(ask(), orphan);
}

TEST_F(SupervisorTest, StillHearsTheGatewayAfterItsLauncherIsKilled) {
    std::atomic<bool> heard = false;
    supervisor.on_rejected_key([&](const std::string&) { heard = !supervisor.kill_launcher(); });
    must(supervisor.spawn_launcher_and_wait());
    EXPECT_TRUE(supervisor.kill_launcher());
    EXPECT_FALSE(supervisor.has_launcher());
    // At once, while the gateway still holds the launcher's output.
    EXPECT_TRUE(eventually([&] { return contains(home.log(), "launcher.terminated code=None signal=Some(9)\n"); }))
        << home.log();

    std::ignore = ask("assets/");
    EXPECT_TRUE(eventually([&] { return heard.load(); }));
    must(supervisor.stop_gateway());
    EXPECT_FALSE(supervisor.port_is_open());
}

TEST_F(SupervisorTest, StoppingReachesAGatewayThatIsStillStarting) {
    home.write("resources/tidewell-gateway.mjs", "console.log('starting'); setTimeout(() => {}, 60_000);");
    auto launch = std::async(std::launch::async, [&] { return supervisor.spawn_launcher_and_wait(); });
    ASSERT_TRUE(eventually([&] { return contains(home.log(), "[launcher.stdout] starting"); }));
    must(supervisor.stop_gateway());
    EXPECT_THAT(error_of(launch.get()), EndsWith("the launch was cancelled"));
    EXPECT_TRUE(eventually([&] { return contains(home.log(), "launcher.terminated"); }));
}

TEST_F(SupervisorTest, TheApplicationsEndCancelsALaunchInFlightAndTheNext) {
    home.write("resources/tidewell-gateway.mjs", "console.log('starting'); setTimeout(() => {}, 60_000);");
    std::stop_source exiting;
    settings.stop = exiting.get_token();
    Supervisor ending(config, settings);
    auto launch = std::async(std::launch::async, [&] { return ending.spawn_launcher_and_wait(); });
    ASSERT_TRUE(eventually([&] { return contains(home.log(), "[launcher.stdout] starting"); }));
    exiting.request_stop();
    EXPECT_THAT(error_of(launch.get()), EndsWith("the launch was cancelled"));
    EXPECT_THAT(error_of(ending.spawn_launcher_and_wait()), EndsWith("the launch was cancelled"));
    ending.shut_down();
    must(ending.stop_gateway());
}

TEST_F(SupervisorTest, NeedsAKeyInTheEnvironmentOrTheFile) {
    set_key(" ");
    EXPECT_THAT(error_of(supervisor.start_gateway_after_login()), HasSubstr("must call nimbra_login first"));
    store_entry(R"({"apiKey": "stored"})");
    must(supervisor.start_gateway_after_login());
}

TEST_F(SupervisorTest, SaysWhyALaunchFailed) {
    home.write("resources/tidewell-gateway.mjs", "process.exit(3);");
    EXPECT_THAT(error_of(supervisor.spawn_launcher_and_wait()), EndsWith(": node vavorodo exited 3"));
    EXPECT_THAT(home.log(), HasSubstr("launcher.terminated code=Some(3) signal=None"));

    must(platform::remove_file(home / "resources/node"));
    EXPECT_THAT(error_of(supervisor.spawn_launcher_and_wait()),
                testing::HasSubstr("bundle is missing required resource: node"));

    settings.launcher = home / "absent";
    EXPECT_THAT(error_of(Supervisor(config, settings).spawn_launcher_and_wait()), StartsWith("sidecar spawn failed: "));
}

}  // namespace
}  // namespace tw::gateway

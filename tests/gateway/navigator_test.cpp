#include "gateway/navigator.h"

#include "gateway/config_fixture.h"
#include "gateway/probe.h"
#include "support/fake_server.h"

namespace tw::gateway {
namespace {

using namespace std::chrono_literals;
using testing::EndsWith;

class NavigatorTest : public testing::Test {
protected:
    test::TempHome home;
    test::FakeServer gateway;
    std::string shown = "about:blank";
    std::optional<std::string> dashboard;
    bool is_open = true;
    WindowControl window{
        .is_open = [this] { return is_open; },
        .current_url = [this] { return shown; },
        .dashboard_url = [this] { return dashboard; },
        .show =
            [this](const std::string& url) {
                shown = url;
                return Result<void>();
            },
    };
    Navigator navigator{window, gateway.port(), 0ms};
};

TEST_F(NavigatorTest, OpensTheChatOnlyWhenTheGatewayAnswers) {
    EXPECT_THAT(error_of(Navigator(window, 1).open_chat_in_main_window()),
                StartsWith("VavoRodo gateway is not responding on port 1."));

    gateway.on("GET /", 503, "");
    EXPECT_THAT(error_of(navigator.open_chat_in_main_window()), EndsWith("(attempt 6: HTTP 503 from gateway)"));
    EXPECT_EQ(shown, "about:blank");

    gateway.on("GET /", 200, "<p>chat</p>");
    EXPECT_EQ(must(navigator.open_chat_in_main_window()), "navigated");
    EXPECT_THAT(shown, StartsWith(gateway.url() + "/?v="));
    EXPECT_THAT(home.log(), HasSubstr("/assets/ probe FAILED (HTTP 404 from gateway)"));
}

TEST_F(NavigatorTest, AGatewayThatIsSilentOrRedirectsIsNotReady) {
    gateway.stall("GET /silent");
    EXPECT_THAT(error_of(probe_gateway_http(gateway.url() + "/silent", 100ms)), StartsWith("read failed: "));
    gateway.on("GET /", [](const auto&) { return net::HttpResponse{.status = 302, .headers = {{"Location", "/"}}}; });
    EXPECT_EQ(error_of(probe_gateway_http(gateway.url(), 10s)), "HTTP 302 from gateway");
    EXPECT_THAT(error_of(wait_for_gateway_ready(gateway.port(), 50ms)), EndsWith(" within 50ms"));
}

TEST_F(NavigatorTest, TheProbeAsksForThePathAndReadsOnlyTheStatusLine) {
    gateway.on("GET /health", 204, "");
    const auto address = fmt::format("localhost:{}/health", gateway.port());
    EXPECT_EQ(must(probe_gateway_http("http://http://" + address, 10s)), 204);
    const auto asked = gateway.requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(net::find_header(asked.back().headers, "Host"), fmt::format("127.0.0.1:{}", gateway.port()));

    EXPECT_EQ(error_of(probe_gateway_http("127.0.0.1:port/", 1s)), "invalid port: not a decimal number");
    EXPECT_EQ(error_of(probe_gateway_http("127.0.0.1:65536/", 1s)), "invalid port: above 65535");
    EXPECT_EQ(error_of(probe_gateway_http("https://127.0.0.1/", 1s)), "invalid port: no digits");
    EXPECT_THAT(error_of(probe_gateway_http("example.com/", 1s)), StartsWith("invalid addr: example.com:80 "));
    EXPECT_THAT(error_of(probe_gateway_http("127.0.0.1:1/", 1s)), StartsWith("TCP connect failed: "));
}

TEST(GatewayProbe, ReadsTheStatusFromTheFirstLine) {
    const std::pair<std::string_view, std::string_view> failures[] = {
        {"", R"(malformed status line: "")"},
        {"HTTP/1.1\r\n\r\n", R"(malformed status line: "HTTP/1.1")"},
        {"HTTP/1.1 \"ok\"\r\n", R"(status code parse: not a decimal number)"},
        {"HTTP/1.1 +\r\n", "status code parse: no digits"},
        {"HTTP/1.1 70000 Big\r\n", "status code parse: above 65535"},
        {"HTTP/1.1 404 Not Found\r\nServer: x\r\n\r\n", "HTTP 404 from gateway"},
        {"HTTP/1.1 199\r\n", "HTTP 199 from gateway"},
        {"HTTP/1.1\t\r\n", R"(malformed status line: "HTTP/1.1\t")"},
    };
    for (const auto& [answer, error] : failures)
        EXPECT_EQ(error_of(status_of_answer(answer)), error) << answer;
    EXPECT_EQ(must(status_of_answer("HTTP/1.0 +299 Fine\r\n")), 299);
    EXPECT_EQ(must(status_of_answer("  HTTP/1.1\t200\n")), 200);
    EXPECT_EQ(must(status_of_answer("\xff 200\r\n")), 200);
}

TEST_F(NavigatorTest, AnOverlayReturnsToThePageItWasOpenedFrom) {
    dashboard = "tidewell://localhost/index.html#top";
    shown = "http://127.0.0.1:28789/?v=1#draft";
    must(navigator.open_overlay("secrets"));
    must(navigator.open_overlay("attach"));
    EXPECT_EQ(shown, "tidewell://localhost/index.html#twAutoOpen=attach");
    must(navigator.close_overlay());
    EXPECT_EQ(shown, "http://127.0.0.1:28789/?v=1");
    must(navigator.close_overlay());
    EXPECT_EQ(shown, "tidewell://localhost/index.html");

    EXPECT_EQ(error_of(navigator.open_overlay("Secrets")),
              R"(tw_open_overlay: unknown overlay_key "Secrets"; allowed: ["secrets", "attach"])");
}

TEST_F(NavigatorTest, TheWayBackNeedsAWindowButNoCapturedAddress) {
    must(navigator.back_to_dashboard());
    EXPECT_EQ(shown, "tidewell://localhost/");

    is_open = false;
    EXPECT_EQ(error_of(navigator.back_to_dashboard()), "Tidewell main window not found; cannot return to dashboard.");
    EXPECT_THAT(home.log(), HasSubstr("vavorodo_back_to_dashboard: main window \"main\" not found\n"));

    gateway.on("GET /", 200, "<p>chat</p>");
    EXPECT_EQ(error_of(navigator.open_chat_in_main_window()),
              "Tidewell main window not found; cannot navigate to chat.                  Please restart Tidewell.");
    EXPECT_THAT(home.log(),
                HasSubstr("vavorodo_open_window: main window \"main\" not found — this should never happen\n"));
}

}  // namespace
}  // namespace tw::gateway

/*
 * Sends requests to fake servers on this machine and checks what `send` and `fetch` return or
 * refuse. The cases cover error texts, redirects within and across origins, limits on body and
 * time, and a stop from another thread. A stalled route stands for a server that never answers,
 * and the servers' request lists show what was really sent.
 */
#include "net/http_client.h"

#include <thread>

#include "support/fake_server.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::net {
namespace {

using namespace std::chrono_literals;
using test::error_of;
using test::FakeServer;
using test::must;
using testing::HasSubstr;
using testing::StartsWith;

// Captures by value, because the server calls the handler after this function has returned.
HttpServer::Handler redirect_to(std::string target, int status = 302) {
    return [=](const auto&) { return HttpResponse{status, "", {{"Location", target}}}; };
}

TEST(HttpClient, ErrorsUseTheWordsThatTheWebUiLooksFor) {
    FakeServer server;
    server.on("GET /private", 401, "who are you");
    server.stall("GET /slow");
    server.on("GET /moved", redirect_to(server.url() + "/private"));

    // `fetch` turns the status 401 into an error that still carries the response, while `send`
    // below returns the same answer as a success.
    const auto refused = fetch({.url = server.url() + "/private"});
    EXPECT_EQ(error_of(refused), server.url() + "/private: status code 401");
    // After a redirect it names the address that answered, and the one first asked.
    EXPECT_EQ(error_of(fetch({.url = server.url() + "/moved"})),
              server.url() + "/private: status code 401 (redirected from " + server.url() + "/moved)");
    EXPECT_EQ(refused.error().response->body, "who are you");
    EXPECT_EQ(must(send({.url = server.url() + "/private"})).reason, "Unauthorized");
    EXPECT_THAT(error_of(send({.url = test::kDeadUrl})), StartsWith(test::kDeadUrl + ": error sending request: "));
    EXPECT_THAT(error_of(send({.url = server.url() + "/slow", .timeout = 50ms})), HasSubstr("timeout"));
}

TEST(HttpClient, UnsafeRequestsAreNeverSent) {
    FakeServer server;
    // Sent as it stands, the line break would end this header and begin another, `X-Evil`.
    EXPECT_THAT(error_of(send({.url = server.url(), .headers = {{"Authorization", "a\r\nX-Evil: 1"}}})),
                HasSubstr("line break"));
    EXPECT_FALSE(send({.url = "file:///etc/passwd"}));
    EXPECT_THAT(server.requests(), testing::IsEmpty());
}

TEST(HttpClient, ARedirectCarriesNoSecretToAnotherOrigin) {
    FakeServer first;
    FakeServer second;
    first.on("GET /away", redirect_to(second.url() + "/there"));
    // A 307 asks for the same method and body again, so following it would hand the password to
    // the second server. The request must fail instead.
    first.on("POST /login", redirect_to(second.url() + "/login", 307));
    first.on("GET /loop", redirect_to("/loop"));
    first.on("GET /plain", redirect_to("http://files.example/module"));
    second.on("GET /there", 200, "arrived");

    EXPECT_EQ(must(send({.url = first.url() + "/away", .headers = {{"Authorization", "Bearer k"}}})).body, "arrived");
    EXPECT_FALSE(send({.method = "POST", .url = first.url() + "/login", .body = "password"}));
    // Just the request for `/there` arrived: the GET was followed without its `Authorization`
    // header, and the login never came.
    ASSERT_EQ(second.requests().size(), 1);
    EXPECT_EQ(find_header(second.requests()[0].headers, "Authorization"), std::nullopt);

    EXPECT_EQ(must(send({.url = first.url() + "/away"})).url, second.url() + "/there");
    // With no redirects allowed, the 302 itself is the result; running out of them on the way, as
    // in the loop, is an error.
    EXPECT_EQ(must(send({.url = first.url() + "/away", .max_redirects = 0})).status, 302);
    EXPECT_THAT(error_of(send({.url = first.url() + "/loop"})), HasSubstr("too many redirects"));
    EXPECT_THAT(error_of(send({.url = first.url() + "/plain", .secure_only = true})), HasSubstr("https is required"));
}

TEST(HttpClient, APinnedAddressOverridesTheNameAndTheBodyIsBounded) {
    FakeServer server;
    server.on("GET /", 200, "0123456789");
    // Names under `.invalid` never resolve, so an answer proves that the pinned address was used,
    // with the port from the URL.
    HttpRequest request{.url = fmt::format("http://pinned.invalid:{}/", server.port()), .pinned_address = "127.0.0.1"};
    EXPECT_EQ(must(send(request)).body, "0123456789");
    // One less than the ten bytes of the body, which must give an error and not a shortened text.
    request.max_body_size = 9;
    EXPECT_EQ(send(request).error().kind, HttpError::Kind::Body);
}

TEST(HttpClient, AStopAbandonsAStalledRequest) {
    FakeServer server;
    server.stall("GET /poll");
    // Declared before the thread that writes it, so it outlives that thread even if the assertion
    // below ends the test early.
    HttpResult result;
    std::jthread poller([&](std::stop_token stop) {
        result = send({.url = server.url() + "/poll", .timeout = 1h, .stop = std::move(stop)});
    });
    ASSERT_TRUE(test::eventually([&] { return !server.requests().empty(); }));
    // Assigning an empty thread requests a stop and joins the old one, so `result` is complete
    // when it is read.
    poller = {};
    EXPECT_EQ(result.error().kind, HttpError::Kind::Stopped);
}

TEST(HttpClient, AnAnswerThatDoesNotComeEndsAtTheReadLimitWhateverTheWholeLimit) {
    FakeServer server;
    server.stall("GET /poll");
    // The server never answers, so the read limit of one second must end the wait long before the
    // hour.
    const auto result = send({.url = server.url() + "/poll", .timeout = 1h, .read_timeout = 1s});
    EXPECT_EQ(result.error().kind, HttpError::Kind::Timeout);
}

TEST(HttpServer, ABusyPortIsRefused) {
    const FakeServer first;
    // `first` still holds the port, so a second server cannot listen on it.
    EXPECT_FALSE(HttpServer::start({.port = first.port()}, {}));
}

}  // namespace
}  // namespace tw::net

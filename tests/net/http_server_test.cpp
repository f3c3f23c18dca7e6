/*
 * Runs an HttpServer on the loopback address and talks to it over HTTP with the project's own
 * client. The handler `echo` answers with the method, the target and either the body or the
 * server's complaint about the request, so the answer shows what the server passed on. Each test
 * starts its own server and asks it for its port, so no port number is fixed here.
 */
#include "net/http_server.h"

#include "base/text.h"
#include "net/http_client.h"
#include "support/results.h"

namespace tw::net {
namespace {

using test::error_of;
using test::must;

HttpResponse echo(const IncomingRequest& request) {
    return {200, join(std::vector{request.method, request.target, request.failure.value_or(request.body)}, " ")};
}

std::string url_of(const HttpServer& server) {
    return fmt::format("http://127.0.0.1:{}/a%20b?c", server.port());
}

TEST(HttpServer, LeavesEveryMethodAndHeaderToTheHandler) {
    const auto server = must(HttpServer::start({.max_body_size = 8}, echo));
    const auto ask = [&](std::string method, Headers headers = {}, std::optional<std::string> body = {}) {
        return must(send({std::move(method), url_of(*server), std::move(headers), std::move(body)})).body;
    };
    EXPECT_EQ(ask("OPTIONS"), "OPTIONS /a%20b?c ");
    EXPECT_EQ(ask("BREW"), "BREW /a%20b?c the request's head is malformed");
    EXPECT_EQ(ask("PUT", {{"Content-Type", "multipart/form-data"}, {"Content-Encoding", "gzip"}}, "plain"),
              "PUT /a%20b?c plain");
    // A body over the limit is cut, not refused: of 70,000 bytes the handler gets the first 8, as
    // `max_body_size` says, and no failure.
    EXPECT_EQ(ask("POST", {}, std::string(70'000, 'x')), "POST /a%20b?c xxxxxxxx");

    std::string ranges = "bytes=0-1";
    while (ranges.size() < 2000) {
        ranges += ",-";
    }
    EXPECT_EQ(ask("GET", {{"Range", ranges}}), "GET /a%20b?c ");
}

TEST(HttpServer, GivesUpOnAPeerThatStalls) {
    const auto server = must(HttpServer::start({.io_timeout = std::chrono::milliseconds(500)}, echo));
    // Only 9 of the 100 promised bytes arrive. The server waits 500 ms for the rest and then still
    // calls the handler, with `failure` set.
    const auto answer = must(send({"POST", url_of(*server), {{"Content-Length", "100"}}, "too short"}));
    EXPECT_EQ(answer.body, "POST /a%20b?c it is malformed, incomplete or too slow");
}

TEST(HttpServer, OutlivesAHandlerThatThrows) {
    const auto server = must(HttpServer::start({}, [](const IncomingRequest& request) {
        if (request.method == "DELETE") throw std::runtime_error("broken");
        return echo(request);
    }));
    // The throw costs this caller its answer, but the same server must go on to serve the next
    // one.
    EXPECT_FALSE(send({"DELETE", url_of(*server)}));
    EXPECT_TRUE(fetch({"GET", url_of(*server)}));
}

TEST(HttpServer, HasItsPortToItselfUntilItEnds) {
    auto first = must(HttpServer::start({}, echo));
    const HttpServer::Options same{.port = first->port()};
    EXPECT_EQ(error_of(HttpServer::start(same, echo)), "the address is in use or not available");
    first.reset();
    EXPECT_TRUE(HttpServer::start(same, echo));
}

}  // namespace
}  // namespace tw::net

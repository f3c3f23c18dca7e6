/*
 * Tests the HTTP server that phones pair through, over real connections on the loopback address. A
 * pairing request passes several checks in turn: the origin, the route, the gate, the registration
 * and the body. Only then is the registry asked, and a session is kept only if its answer fits.
 * `Server` covers these answers with a clock that the test moves, while `SilentCallers` covers
 * connections that send nothing, with real but short waits.
 */
#include "pairing/server.h"

#include "pairing/desktop_fixture.h"
#include "platform/socket.h"

namespace tw::pairing {
namespace {

using test::must;
using testing::StartsWith;

class Server : public DesktopFixture {
protected:
    /// The status, a space and the body.
    std::string ask(std::string method,
                    std::string_view target,
                    std::optional<std::string> body = {},
                    net::Headers headers = {}) {
        const auto url = fmt::format("http://{}{}", server->address().text(), target);
        const auto answer = must(net::send(
            {.method = std::move(method), .url = url, .headers = std::move(headers), .body = std::move(body)}));
        // Checked here for each answer, so refusals have to be JSON as well.
        EXPECT_EQ(net::find_header(answer.headers, "Content-Type"), "application/json");
        return fmt::format("{} {}", answer.status, answer.body);
    }

    static std::string pairing_body(std::string_view key, std::string_view name = "Phone") {
        return fmt::format(R"({{"phone_pubkey_b64":"{}","device_name":"{}"}})", key, name);
    }

    std::string pair(std::string_view key, std::string_view name = "Phone") {
        return ask("POST", "/pair/initiate", pairing_body(key, name));
    }

    // The gate's clock reads this member, so a test lets minutes pass by adding to it instead of
    // waiting.
    Instant moment = now();
    PairingGate gate{std::chrono::minutes(5), [this] { return moment; }};
    // Declared last and so destroyed first: the server uses `gate` and the fixture's `commands`
    // for as long as it runs.
    std::unique_ptr<PairingServer> server = must(PairingServer::start(commands, gate, {"127.0.0.1"}));
};

// The body lists "detail" before "error", the reverse of the parameters. The texts are inserted
// without escaping, so they must not contain quotes.
std::string refusal(int status, std::string_view code, std::string_view detail) {
    return fmt::format(R"({} {{"detail":"{}","error":"{}"}})", status, detail, code);
}

TEST_F(Server, RoutesByExactMethodAndTarget) {
    // Health needs neither a registration nor an open gate; the id is simply null until there is
    // one.
    EXPECT_EQ(ask("GET", "/pair/health"),
              fmt::format(R"(200 {{"bound_port":{},"instance_id":null,"ok":true}})", server->address().port));
    EXPECT_EQ(ask("POST", "/pair/health", ""),
              refusal(405, "method_not_allowed", "POST not supported on /pair/health (use GET)"));
    EXPECT_EQ(ask("GET", "/pair/initiate"),
              refusal(405, "method_not_allowed", "GET not supported on /pair/initiate (use POST)"));
    // The target is compared whole, so a query makes it unknown. A method that the server does not
    // know gives 404 even on a known path, where POST gives 405.
    EXPECT_EQ(ask("GET", "/pair/health?a=1"), refusal(404, "not_found", "no such endpoint: GET /pair/health?a=1"));
    EXPECT_EQ(ask("BREW", "/pair/health"), refusal(404, "not_found", "no such endpoint: BREW /pair/health"));
}

TEST_F(Server, RefusesABadRequestBeforeTheRegistryHearsOfIt) {
    gate.hold_open();
    // The key and the name are good here, so the missing registration alone is the reason for the
    // 503.
    EXPECT_THAT(pair(phone_key), StartsWith(R"(503 {"detail":"desktop has not registered an instance yet)"));
    must(commands.restore_pairing_identity());

    // As a whole, these 65,537 bytes are valid JSON. Cut at 65,536 they end in a lone "{", which
    // is why the parser complains.
    EXPECT_THAT(ask("POST", "/pair/initiate", std::string(65'535, ' ') + "{}"),
                StartsWith(R"(400 {"detail":"body is not valid JSON: )"));
    // The missing field is reported although the key is empty too: the shape of the body is
    // checked before its values.
    EXPECT_EQ(ask("POST", "/pair/initiate", R"({"phone_pubkey_b64":""})"),
              refusal(400, "bad_request", "invalid /pair/initiate body: missing field `device_name`"));
    EXPECT_EQ(pair(""), refusal(400, "bad_request", "phone_pubkey_b64 is empty"));
    // A 32-byte key takes 44 characters in base64. Without the "=" at the end 43 are left, and the
    // padding is required.
    EXPECT_THAT(pair(phone_key.substr(0, 43)), StartsWith(R"(400 {"detail":"phone_pubkey_b64 not base64: )"));
    EXPECT_EQ(pair("AAAA"), refusal(400, "bad_request", "phone_pubkey must be 32 bytes, got 3"));
    EXPECT_EQ(pair(phone_key, ""), refusal(400, "bad_request", "device_name is empty"));
    EXPECT_EQ(pair(base64_encode(std::string(32, '\0'))),
              refusal(400, "crypto_error", "phone public key gives an all-zero shared secret"));
    // Not one of the refusals above may have reached the registry.
    EXPECT_TRUE(registry.requests().empty());
}

TEST_F(Server, GivesNoSessionUnlessTheRegistryEchoesTheDevice) {
    gate.hold_open();
    must(commands.restore_pairing_identity());
    // Status 200 is not enough. Without a device id in the answer, the desktop cannot tell which
    // device was stored.
    registry.on("POST " + path + "/paired-devices", 200, "{}");
    EXPECT_EQ(pair(phone_key),
              refusal(500,
                      "internal_error",
                      "Nimbra returned malformed JSON: Nimbra did not return a device_id UUID, got: nothing"));
    // A well-formed UUID, but the desktop's own and not the one just sent for the phone, so it is
    // refused too.
    registry.on("POST " + path + "/paired-devices", 200, R"({"device_id":")" + id + "\"}");
    EXPECT_THAT(pair(phone_key), testing::HasSubstr("Nimbra echoed device_id " + id + " but we sent "));
    EXPECT_EQ(commands.pairing_status().active_session_count, 0U);
}

TEST_F(Server, RefusesAWebPageBeforeLookingAnythingUp) {
    gate.hold_open();
    must(commands.restore_pairing_identity());
    // As a page's plain cross-origin POST sends it, which no preflight precedes.
    const net::Headers from_a_page = {{"Origin", "http://attacker.example"}, {"Content-Type", "text/plain"}};
    const auto refused = refusal(403, "forbidden_origin", "pairing requests from a web page are refused");
    EXPECT_EQ(ask("POST", "/pair/initiate", pairing_body(phone_key), from_a_page), refused);
    // The header's name is matched in any case, and its mere presence is enough: "null", which
    // browsers send for an opaque origin, is refused as well.
    EXPECT_EQ(ask("POST", "/pair/initiate", pairing_body(phone_key), {{"origin", "null"}}), refused);
    EXPECT_EQ(ask("GET", "/pair/health", {}, from_a_page), refused);
    // Without the origin this would be a 405. The 403 shows that the origin is checked before the
    // route.
    EXPECT_EQ(ask("POST", "/pair/health", "", from_a_page), refused);
    EXPECT_TRUE(registry.requests().empty());
    EXPECT_EQ(commands.pairing_status().active_session_count, 0U);
}

TEST_F(Server, PairsOnlyWhileTheGateIsOpen) {
    must(commands.restore_pairing_identity());
    const auto closed = refusal(403,
                                "pairing_not_open",
                                "pairing is not open: open Mobile pairing in Tidewell's Settings on this computer, "
                                "then pair within a few minutes");
    EXPECT_EQ(pair(phone_key), closed);
    EXPECT_THAT(ask("GET", "/pair/health"), StartsWith("200 "));

    gate.hold_open();
    moment += std::chrono::minutes(4);
    EXPECT_THAT(pair(phone_key), StartsWith(R"(200 {"capabilities":["chat",)"));
    // That makes exactly five minutes since `hold_open`, and the gate is closed: the end is not
    // part of the time, and the pairing a minute ago did not extend it.
    moment += std::chrono::minutes(1);
    EXPECT_EQ(pair(phone_key), closed);
    // One request for three attempts: those made while the gate was closed did not get as far as
    // the registry.
    EXPECT_EQ(registry.requests("POST " + path + "/paired-devices").size(), 1U);
    EXPECT_EQ(commands.pairing_status().active_session_count, 1U);

    // The program that serves phones alone is open for as long as it runs.
    const auto always = PairingGate::always_open();
    EXPECT_TRUE(always.is_open());
}

/// Callers that connect and say nothing, as many as a stranger on the network likes.
class SilentCallers : public DesktopFixture {
protected:
    SilentCallers() {
        gate.hold_open();
        must(commands.restore_pairing_identity());
    }

    void start(const CallerLimits& limits) {
        server = must(PairingServer::start(commands, gate, {"127.0.0.1"}, limits));
    }

    platform::TcpConnection call() const {
        // `kWait` also limits later reads on this connection, which `is_hung_up` relies on.
        return must(platform::TcpConnection::open(platform::kLoopback, server->address().port, kWait));
    }

    void call(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            callers.push_back(call());
        }
    }

    // Returns the result as it is, not through `must`, because some tests expect no answer at all.
    [[nodiscard]] Result<net::HttpResponse> pair() const {
        const auto body = fmt::format(R"({{"phone_pubkey_b64":"{}","device_name":"Phone"}})", phone_key);
        return net::send({"POST", fmt::format("http://{}/pair/initiate", server->address().text()), {}, body});
    }

    /// Whether the server has hung up: a caller that it still holds waits for an answer until `kWait` has passed.
    static bool is_hung_up(platform::TcpConnection& caller) {
        // A closed connection reads as success with no bytes. A timeout is an error and so means
        // that the server still holds the caller.
        const auto read = caller.read_some(1);
        return read && read->empty();
    }

    static constexpr Duration kWait = std::chrono::milliseconds(300);
    // Longer than any test runs, so a caller that is closed under this limit was not closed for
    // being slow.
    static constexpr Duration kLong = std::chrono::hours(1);

    PairingGate gate;
    std::unique_ptr<PairingServer> server;
    // Declared after `server`, so these connections are closed before the server is destroyed.
    std::vector<platform::TcpConnection> callers;
};

TEST_F(SilentCallers, HoldOffNoPairing) {
    start({.head_timeout = kLong, .io_timeout = kLong});
    // With an hour allowed for each, a server that dealt with its callers one after another would
    // not get to the pairing below.
    call(200);
    EXPECT_EQ(must(pair()).status, 200);
    // Answered while the server still waited for every one of them, rather than after it had given up on them.
    EXPECT_FALSE(is_hung_up(callers.front()));
    EXPECT_FALSE(is_hung_up(callers.back()));
}

TEST_F(SilentCallers, BeyondTheLimitAreClosedAtOnce) {
    start({.head_timeout = kLong, .io_timeout = kLong, .connections = 3});
    call(3);
    auto one_too_many = call();
    EXPECT_TRUE(is_hung_up(one_too_many));
    // The three silent callers take up the whole limit, so a proper request is turned away as
    // well.
    EXPECT_FALSE(pair());

    // A caller that hangs up makes room.
    callers.pop_back();
    // The server notices the hang-up a little later, so the pairing is tried until it gets the
    // free place.
    EXPECT_TRUE(test::eventually([&] { return pair().has_value(); }));
    EXPECT_FALSE(is_hung_up(callers.front()));
}

TEST_F(SilentCallers, HaveAFewSecondsForTheHead) {
    // The hour for `io_timeout` shows that the head has a limit of its own. At 50 ms it runs out
    // well within the 300 ms that one read waits.
    start({.head_timeout = std::chrono::milliseconds(50), .io_timeout = kLong});
    auto caller = call();
    EXPECT_TRUE(test::eventually([&] { return is_hung_up(caller); }));
    EXPECT_EQ(must(pair()).status, 200);
}

TEST(BindAddress, IsAnIpAddressAndAPort) {
    for (const auto* text : {"127.0.0.1:9100", "[::1]:0"}) {
        EXPECT_EQ(BindAddress::parse(text).value().text(), text);
    }
    // Names are not looked up, the port is required and at most 65535, and brackets belong around
    // an IPv6 address but not around an IPv4 one.
    for (const auto* text : {"", "localhost:9100", "127.0.0.1", "::1:80", "[127.0.0.1]:80", "0.0.0.0:65536"}) {
        EXPECT_FALSE(BindAddress::parse(text)) << text;
    }
}

}  // namespace
}  // namespace tw::pairing

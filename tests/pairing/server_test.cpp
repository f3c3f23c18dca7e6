#include "pairing/server.h"

#include "pairing/desktop_fixture.h"

namespace tw::pairing {
namespace {

using test::must;
using testing::StartsWith;

class Server : public DesktopFixture {
protected:
    /// The status, a space and the body.
    std::string ask(std::string method, std::string_view target, std::optional<std::string> body = {}) {
        const auto url = fmt::format("http://{}{}", server->address().text(), target);
        const auto answer = must(net::send({.method = std::move(method), .url = url, .body = std::move(body)}));
        EXPECT_EQ(net::find_header(answer.headers, "Content-Type"), "application/json");
        return fmt::format("{} {}", answer.status, answer.body);
    }

    std::string pair(std::string_view key, std::string_view name = "Phone") {
        return ask(
            "POST", "/pair/initiate", fmt::format(R"({{"phone_pubkey_b64":"{}","device_name":"{}"}})", key, name));
    }

    std::unique_ptr<PairingServer> server = must(PairingServer::start(commands, {"127.0.0.1"}));
};

std::string refusal(int status, std::string_view code, std::string_view detail) {
    return fmt::format(R"({} {{"detail":"{}","error":"{}"}})", status, detail, code);
}

TEST_F(Server, RoutesByExactMethodAndTarget) {
    EXPECT_EQ(ask("GET", "/pair/health"),
              fmt::format(R"(200 {{"bound_port":{},"instance_id":null,"ok":true}})", server->address().port));
    EXPECT_EQ(ask("POST", "/pair/health", ""),
              refusal(405, "method_not_allowed", "POST not supported on /pair/health (use GET)"));
    EXPECT_EQ(ask("GET", "/pair/initiate"),
              refusal(405, "method_not_allowed", "GET not supported on /pair/initiate (use POST)"));
    EXPECT_EQ(ask("GET", "/pair/health?a=1"), refusal(404, "not_found", "no such endpoint: GET /pair/health?a=1"));
    EXPECT_EQ(ask("BREW", "/pair/health"), refusal(404, "not_found", "no such endpoint: BREW /pair/health"));
}

TEST_F(Server, RefusesABadRequestBeforeTheRegistryHearsOfIt) {
    EXPECT_THAT(pair(phone_key), StartsWith(R"(503 {"detail":"desktop has not registered an instance yet)"));
    must(commands.restore_pairing_identity());

    EXPECT_THAT(ask("POST", "/pair/initiate", std::string(65'535, ' ') + "{}"),
                StartsWith(R"(400 {"detail":"body is not valid JSON: )"));
    EXPECT_EQ(ask("POST", "/pair/initiate", R"({"phone_pubkey_b64":""})"),
              refusal(400, "bad_request", "invalid /pair/initiate body: missing field `device_name`"));
    EXPECT_EQ(pair(""), refusal(400, "bad_request", "phone_pubkey_b64 is empty"));
    EXPECT_THAT(pair(phone_key.substr(0, 43)), StartsWith(R"(400 {"detail":"phone_pubkey_b64 not base64: )"));
    EXPECT_EQ(pair("AAAA"), refusal(400, "bad_request", "phone_pubkey must be 32 bytes, got 3"));
    EXPECT_EQ(pair(phone_key, ""), refusal(400, "bad_request", "device_name is empty"));
    EXPECT_EQ(pair(base64_encode(std::string(32, '\0'))),
              refusal(400, "crypto_error", "phone public key gives an all-zero shared secret"));
    EXPECT_TRUE(registry.requests().empty());
}

TEST_F(Server, GivesNoSessionUnlessTheRegistryEchoesTheDevice) {
    must(commands.restore_pairing_identity());
    registry.on("POST " + path + "/paired-devices", 200, "{}");
    EXPECT_EQ(pair(phone_key),
              refusal(500,
                      "internal_error",
                      "Nimbra returned malformed JSON: Nimbra did not return a device_id UUID, got: nothing"));
    registry.on("POST " + path + "/paired-devices", 200, R"({"device_id":")" + id + "\"}");
    EXPECT_THAT(pair(phone_key), testing::HasSubstr("Nimbra echoed device_id " + id + " but we sent "));
    EXPECT_EQ(commands.pairing_status().active_session_count, 0U);
}

TEST(BindAddress, IsAnIpAddressAndAPort) {
    for (const auto* text : {"127.0.0.1:9100", "[::1]:0"}) {
        EXPECT_EQ(BindAddress::parse(text).value().text(), text);
    }
    for (const auto* text : {"", "localhost:9100", "127.0.0.1", "::1:80", "[127.0.0.1]:80", "0.0.0.0:65536"}) {
        EXPECT_FALSE(BindAddress::parse(text)) << text;
    }
}

}  // namespace
}  // namespace tw::pairing

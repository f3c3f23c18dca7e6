/*
 * Serves the two pairing endpoints over HTTP and reads and writes the addresses that the server
 * binds. `PairingServer::start` hands `answer` to the HTTP server as its handler; `answer` screens
 * each request and passes it to `health` or `initiate`, which ask the commands and put the outcome
 * into JSON. Refusals share one JSON form with an error code and a detail. The server object owns
 * the HTTP server but only refers to the commands and the gate.
 */
#include "pairing/server.h"

#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/ip_address.h"
#include "platform/log.h"

namespace tw::pairing {
namespace {

using json::Value;
using Kind = PairingError::Kind;

constexpr std::string_view kHealthPath = "/pair/health";
constexpr std::string_view kInitiatePath = "/pair/initiate";
constexpr std::size_t kLargestBody = 65'536;

struct InitiatePairRequest {
    std::string phone_pubkey_b64;
    std::string device_name;
    Value extra;  ///< Accepted and ignored.

    // Only `extra` may be left out of the body, in which case it keeps a default value.
    static constexpr auto kJson = json::record("InitiatePairRequest",
                                               json::field("phone_pubkey_b64", &InitiatePairRequest::phone_pubkey_b64),
                                               json::field("device_name", &InitiatePairRequest::device_name),
                                               json::field("extra", &InitiatePairRequest::extra).or_default());
};

net::HttpResponse json_response(int status, const Value& body) {
    return {status, json::compact(body), {{"Content-Type", "application/json"}}};
}

/// `detail` may quote any bytes of the request.
net::HttpResponse error_response(int status, std::string_view code, std::string_view detail) {
    // JSON text has to be valid UTF-8, so the detail is cleaned up before it is serialized.
    return json_response(status, {{"detail", utf8::lossy(detail)}, {"error", code}});
}

// Input that the commands reject, and a failure of the cryptography, are answered as the caller's
// error with 400. Any kind without a case of its own, including one added later, becomes a 500.
net::HttpResponse refusal(const PairingError& error) {
    switch (error.kind) {
        case Kind::NotRegistered:
            return error_response(
                503, "not_initialized", "desktop has not registered an instance yet — call tw_register_desktop first");
        case Kind::InvalidInput:
            return error_response(400, "bad_request", error.detail);
        case Kind::Crypto:
            return error_response(400, "crypto_error", error.detail);
        default:
            return error_response(500, "internal_error", error.text);
    }
}

// Fails in two stages with different messages, first for text that is not JSON and then for JSON
// of the wrong shape. `initiate` sends either message back with status 400, before any command
// runs.
Result<InitiatePairRequest> read_initiate_request(std::string_view body) {
    TW_TRY(const auto value, context(json::parse_json_value(body), "body is not valid JSON"));
    return context(json::from_value<InitiatePairRequest>(value), "invalid /pair/initiate body");
}

net::HttpResponse initiate(PairingCommands& commands, std::string_view body) {
    const auto request = read_initiate_request(body);
    if (!request) return error_response(400, "bad_request", request.error().text);
    const auto session = commands.initiate_pair(request->phone_pubkey_b64, request->device_name);
    if (!session) return refusal(session.error());

    // The phone knows two of these under other names than the command's result has.
    const Value answer = {
        {"capabilities", json::to_value(session->capabilities)},
        {"encrypted_secret_b64", session->encrypted_secret_b64},
        {"ephemeral_pubkey_b64", session->ephemeral_pub_b64},
        {"expires_at", session->expires_at_unix},
        {"session_id", session->session_id},
    };
    return json_response(200, answer);
}

// `answer` calls this without asking the gate, so a phone can find out that it reaches the desktop
// while pairing is closed.
net::HttpResponse health(const PairingCommands& commands, std::uint16_t port) {
    return json_response(200,
                         {{"bound_port", port}, {"instance_id", json::to_value(commands.instance_id())}, {"ok", true}});
}

}  // namespace

std::optional<BindAddress> BindAddress::parse(std::string_view text) {
    // The last colon is the one before the port, since an IPv6 address has colons itself. In
    // "[::1]:8080" it is at index 5, which leaves "[::1]" as the host and "8080" as the port.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto host = text.substr(0, colon);
    const bool in_brackets = host.starts_with('[') && host.ends_with(']');
    if (in_brackets) host = host.substr(1, host.size() - 2);

    const auto ip = platform::parse_ip_address(std::string(host));
    const auto port = parse_integer<std::uint16_t>(text.substr(colon + 1));
    if (!ip || !port || in_brackets != std::holds_alternative<platform::Ipv6>(*ip)) return std::nullopt;
    // Formatting the parsed address again gives `ip` one uniform spelling, whatever the input
    // used.
    return BindAddress{platform::format_ip_address(*ip), *port};
}

std::string BindAddress::text() const {
    // A colon in `ip` marks IPv6, which gets the brackets that `parse` asks for.
    return contains(ip, ":") ? fmt::format("[{}]:{}", ip, port) : fmt::format("{}:{}", ip, port);
}

PairingResult<std::unique_ptr<PairingServer>> PairingServer::start(PairingCommands& commands,
                                                                   const PairingGate& gate,
                                                                   const BindAddress& address,
                                                                   const CallerLimits& limits) {
    // The handler below keeps a raw pointer to this object, so it is created on the heap first and
    // stays at that address when the `unique_ptr` is moved to the caller.
    std::unique_ptr<PairingServer> server(new PairingServer(commands, gate, address));
    const net::HttpServer::Options options{.address = address.ip,
                                           .port = address.port,
                                           .io_timeout = limits.io_timeout,
                                           .head_timeout = limits.head_timeout,
                                           .max_connections = limits.connections,
                                           .max_body_size = kLargestBody};
    auto http = net::HttpServer::start(options, std::bind_front(&PairingServer::answer, server.get()));
    const auto what = "failed to bind pairing HTTP server on " + address.text();
    TW_TRY(server->http_, classify(Kind::Storage, context(std::move(http), what)));
    // Until here `port_` holds the preferred port. If that was 0, this is where the port that the
    // system picked becomes known.
    server->port_ = server->http_->port();
    platform::print_error(
        "[tidewell] pairing HTTP server listening on {} (preferred={})", server->address().text(), address.port);
    return server;
}

PairingServer::~PairingServer() {
    // `http_` is null when binding failed, and then nothing was ever listening. Declared last, it
    // is destroyed first, while the members that `answer` reads still exist.
    if (http_) platform::print_error("[tidewell] pairing HTTP server shutting down");
}

// The order of the checks decides which refusal a caller sees. "PUT /pair/health" is a 404,
// because only GET and POST get past the first check, while "POST /pair/health" without an origin
// is a 405. The target must equal a path exactly.
net::HttpResponse PairingServer::answer(const net::IncomingRequest& request) {
    const auto& [method, target, headers, body, unreadable] = request;
    if ((method != "GET" && method != "POST") || (target != kHealthPath && target != kInitiatePath)) {
        return error_response(404, "not_found", fmt::format("no such endpoint: {} {}", method, target));
    }
    // A phone's own client sends no origin, and a browser sends one with every POST. Nothing else keeps a web page that
    // the user visits from pairing with a plain cross-origin POST, which needs no preflight.
    if (net::find_header(headers, "Origin")) {
        return error_response(403, "forbidden_origin", "pairing requests from a web page are refused");
    }
    if (const std::string_view wanted = target == kHealthPath ? "GET" : "POST"; method != wanted) {
        return error_response(
            405, "method_not_allowed", fmt::format("{} not supported on {} (use {})", method, target, wanted));
    }
    if (unreadable) return error_response(400, "bad_request", "failed to read body: " + *unreadable);
    if (target == kHealthPath) return health(commands_, port_);
    // The gate is read for each pairing request, so closing it refuses the next one without a
    // restart. The body has not been parsed at this point.
    if (!gate_.is_open()) {
        return error_response(403,
                              "pairing_not_open",
                              "pairing is not open: open Mobile pairing in Tidewell's Settings on this computer, "
                              "then pair within a few minutes");
    }
    return initiate(commands_, body);
}

}  // namespace tw::pairing

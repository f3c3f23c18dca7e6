#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/time.h"
#include "net/http.h"
#include "platform/path.h"

/// A blocking HTTP client, for any thread. Certificates are always verified.
namespace tw::net {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    Headers headers;  ///< One that holds CR, LF or NUL fails the request.
    std::optional<std::string> body;

    /// For the whole exchange, redirects included.
    Duration timeout = std::chrono::seconds(30);
    std::optional<Duration> connect_timeout;  ///< For each connection, within `timeout`.
    std::optional<Duration> read_timeout;  ///< Ends an exchange in which nothing arrives for this long; whole seconds.
    std::stop_token stop;                  ///< Abandons the request at once.
    std::uint64_t max_body_size = 64 * 1024 * 1024;

    /// With 0, a redirect is the response. `Authorization` never follows one to another origin.
    int max_redirects = 5;

    /// Refuses plain http except to loopback, after a redirect too.
    bool secure_only = false;

    /// The IP address to connect to, whatever the host name resolves to. No proxy is used then, nor for loopback.
    std::optional<std::string> pinned_address;

    /// Certificates to trust in place of the system's.
    std::optional<Path> trusted_roots;

    /// Takes the body of a successful response piece by piece, in place of `HttpResponse::body`. `total` is the
    /// announced length. An error ends the request.
    std::function<Result<void>(std::string_view piece, std::optional<std::uint64_t> total)> on_body;
};

/// `text` is "<url>: status code 401" or "<url>: error sending request: <cause>". The web UI looks for these words.
struct HttpError : Error {
    enum class Kind {
        Transport,  ///< No response came.
        Timeout,    ///< The text holds "timeout".
        Stopped,
        Body,    ///< A response began, but its body broke off, was too long or was refused.
        Status,  ///< Only from `fetch`.
    };

    Kind kind = Kind::Transport;
    std::string cause;                     ///< `text` without the address and the fixed words.
    std::optional<HttpResponse> response;  ///< As far as it came.

    /// The status that was the failure, or 0.
    [[nodiscard]] int status() const { return kind == Kind::Status ? response->status : 0; }
};

using HttpResult = Result<HttpResponse, HttpError>;

/// Any response is a success, whatever its status.
HttpResult send(const HttpRequest& request);

/// A status of 400 or more is an error, which carries the response.
HttpResult fetch(const HttpRequest& request);

}  // namespace tw::net

#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/time.h"
#include "net/http_client.h"

/// The one way to send the cloud service a request.
namespace tw::cloud {

struct Request {
    std::string method = "GET";
    std::string path;  ///< From the service root, such as "/v1/tasks". Outside text in it must be percent-encoded.
    std::optional<std::string> body;  ///< JSON.
    Duration timeout = std::chrono::seconds(30);
    std::optional<Duration> connect_timeout;  ///< As in `net::HttpRequest`.
    std::optional<Duration> read_timeout;     ///< As in `net::HttpRequest`.
    std::stop_token stop;
    net::Headers headers;  ///< Beside those for the token and for JSON.
    std::uint64_t max_body_size = net::HttpRequest{}.max_body_size;
};

/// The service at one address, as one user.
struct Client {
    std::string base_url;  ///< The service root or the API base.
    std::string token;     ///< Empty for the requests that need none.

    /// For a peer that is given the address as the user wrote it: a path is joined to it unchanged, where it otherwise
    /// loses blanks, "/" and "/v1" first.
    bool keeps_base_as_given = false;

    /// For a peer that expects only the headers that it names: `Authorization` goes also with an empty token, and no
    /// `Accept` is sent.
    bool sends_named_headers_only = false;

    [[nodiscard]] std::string url_of(std::string_view path) const;

    /// Any response is a success, whatever its status.
    [[nodiscard]] net::HttpResult send(const Request& request) const;

    /// A status of 400 or more is an error, which carries the response.
    [[nodiscard]] net::HttpResult fetch(const Request& request) const;
};

/// The client of whoever is signed in now, or "not logged in". Ask again for each operation: a client that is kept
/// would outlive a sign-out.
Result<Client> signed_in_client();

/// As `signed_in_client`, at `base_url_from_environment_or_root`.
Result<Client> signed_in_client_from_environment();

Client anonymous_client();

/// What a feature is given: `signed_in_client` in the programs, a fixed client in a test.
using ClientSource = std::function<Result<Client>()>;

}  // namespace tw::cloud

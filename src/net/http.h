#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// What the HTTP client and the HTTP server share.
namespace tw::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

/// Whether a status says that the service refused the key: it is missing, expired or revoked, or lacks the right.
constexpr bool is_rejected_key(int status) {
    return status == 401 || status == 403;
}

/// The phrase that HTTP registers for `status`, such as "Not Found" for 404; empty for a status it does not register.
std::string_view standard_reason_phrase(int status);

/// The value of the first header called `name`, in any letter case.
std::optional<std::string> find_header(const Headers& headers, std::string_view name);

struct HttpResponse {
    int status = 200;
    std::string body;
    Headers headers;
    std::string reason;  ///< The status line's phrase, as the client received it.
    std::string url;     ///< The address that gave the answer, after any redirects: set by the client.

    [[nodiscard]] bool is_success() const { return status >= 200 && status < 300; }
};

}  // namespace tw::net

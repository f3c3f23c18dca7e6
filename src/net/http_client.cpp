#include "net/http_client.h"

#include "base/text.h"
#include "net/http_transfer.h"
#include "net/url.h"

namespace tw::net {
namespace {

using Kind = HttpError::Kind;

tl::unexpected<HttpError> refusal(std::string cause) {
    return tl::unexpected(HttpError{{}, Kind::Transport, std::move(cause)});
}

bool breaks_a_line(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

Result<void, HttpError> check(const HttpRequest& request) {
    for (const auto& [name, value] : request.headers) {
        // The value is not shown: it may be a token.
        if (breaks_a_line(name) || breaks_a_line(value)) return refusal("a header holds a line break or a NUL byte");
    }
    if (breaks_a_line(request.url)) return refusal("the address holds a line break or a NUL byte");
    if (!contains(request.url, "://")) return refusal("the address has no scheme");
    if (request.secure_only) {
        const auto url = parse_url(request.url);
        if (!url) return refusal(url.error().text);
        if (!url->is_secure()) return refusal(fmt::format("https is required, but {} does not use it", url->origin()));
    }
    return {};
}

bool same_origin(std::string_view a, std::string_view b) {
    const auto first = parse_url(a);
    const auto second = parse_url(b);
    return first && second && first->origin() == second->origin();
}

void redirect(HttpRequest& request, int status, std::string target) {
    const auto drop_header = [&](std::string_view name) {
        std::erase_if(request.headers, [&](const auto& header) { return equals_ignoring_case(header.first, name); });
    };
    if (!same_origin(request.url, target)) drop_header("Authorization");
    if (status != 307 && status != 308) {
        request.method = "GET";
        request.body.reset();
        drop_header("Content-Type");
    }
    request.url = std::move(target);
}

HttpResult follow_redirects(HttpRequest request) {
    const auto timeout = request.timeout;
    const auto start = std::chrono::steady_clock::now();
    for (int hops = 0;; ++hops) {
        TW_CHECK(check(request));
        TW_TRY(auto exchange, transfer(request));
        if (!exchange.redirect || request.max_redirects == 0) {
            exchange.response.url = std::move(request.url);
            return std::move(exchange.response);
        }
        if (hops == request.max_redirects) return refusal("too many redirects");
        if (request.body && exchange.response.status >= 307 && !same_origin(request.url, *exchange.redirect)) {
            // The body may hold a password.
            return refusal("redirected to another site");
        }
        redirect(request, exchange.response.status, std::move(*exchange.redirect));
        request.timeout = timeout - std::chrono::floor<Duration>(std::chrono::steady_clock::now() - start);
    }
}

}  // namespace

HttpResult send(const HttpRequest& request) {
    auto result = follow_redirects(request);
    if (!result) result.error().text = fmt::format("{}: error sending request: {}", request.url, result.error().cause);
    return result;
}

HttpResult fetch(const HttpRequest& request) {
    TW_TRY(auto response, send(request));
    if (response.status < 400) return response;
    const auto cause = fmt::format("status code {}", response.status);
    auto text = fmt::format("{}: {}", response.url, cause);
    if (response.url != request.url) text += fmt::format(" (redirected from {})", request.url);
    return tl::unexpected(HttpError{{std::move(text)}, Kind::Status, cause, std::move(response)});
}

}  // namespace tw::net

/*
 * Fetches one web page for a tool call and turns the answer, or the reason there is none, into
 * text. The URL passes the guard before anything is requested, and the request is then tied to the
 * address that the guard returned, so the check and the connection concern the same machine.
 * Refusals by the guard and failures of the transfer are worded separately, and text that comes
 * from outside is escaped, filtered or converted before it is shown.
 */
#include "tools/web_fetch.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "platform/environment.h"
#include "tools/escape.h"

namespace tw::tools {
namespace {

constexpr std::string_view kApprovalVariable = "TW_WEB_FETCH_ALLOW_PRIVATE";
// Twice the most that `max_bytes` allows, so a body somewhat over the caller's limit is still
// received and can be shown cut, with a notice.
constexpr std::uint64_t kLargestBody = 10 * 1024 * 1024;
constexpr std::size_t kBadUrlBytesShown = 40;

struct Bounds {
    std::uint64_t usual;
    std::uint64_t least;
    std::uint64_t most;
};

constexpr Bounds kMaxBytes{.usual = 64 * 1024, .least = 1, .most = 5 * 1024 * 1024};
constexpr Bounds kTimeoutMs{.usual = 15'000, .least = 100, .most = 30'000};

// A value out of range is moved to the nearest limit and not refused: a `timeout_ms` of 50 becomes
// 100, and 60000 becomes 30000.
std::uint64_t bounded(const Params& params, std::string_view key, const Bounds& bounds) {
    return std::clamp(params.number_or(key, bounds.usual), bounds.least, bounds.most);
}

bool user_approved_private() {
    const auto value = platform::get_env(kApprovalVariable).value_or("");
    return value == "1" || equals_ignoring_case(value, "true");
}

tl::unexpected<Error> refusal(const GuardError& error) {
    switch (error.kind) {
        case GuardError::Kind::BlockedHostname:
            return fail(
                "tw_web_fetch: blocked hostname '{}'. Internal hostnames (localhost, *.local, *.internal) are never "
                "fetched.",
                shown_input(error.text));
        case GuardError::Kind::BlockedDestination:
            return fail(
                "tw_web_fetch: blocked destination {} ({}). This is a private/internal address on the customer's "
                "network, not a public website. If the user has approved access to this address, retry (the approval "
                "is passed through the {} environment variable).",
                error.text,
                error.label,
                kApprovalVariable);
        case GuardError::Kind::BadUrl:
            // Cut before it is escaped, so that the cut cannot split an escape sequence; the text
            // shown may therefore exceed 40 bytes.
            return fail("tw_web_fetch: refusing url with non-http(s) scheme: {}",
                        escaped(utf8::first_bytes(error.text, kBadUrlBytesShown)));
        case GuardError::Kind::Unresolved:
            break;
    }
    return fail("tw_web_fetch: could not resolve destination: {}", error.text);
}

// An error that carries a status below 400 means that the headers arrived and the body did not: a
// 200 that breaks off is a body read error, while a 404 is reported by its status and reason.
tl::unexpected<Error> failure(const net::HttpError& error, std::string_view given_url) {
    const auto url = shown_input(given_url);
    const auto& response = error.response;
    if (!response) return fail("tw_web_fetch: transport error for {}: {}", url, error.cause);
    if (response->status < 400) return fail("tw_web_fetch: body read error for {}: {}", url, error.cause);
    return fail("tw_web_fetch: HTTP {} for {} ({})", response->status, url, utf8::lossy(response->reason));
}

/// Nothing for a header that is absent, empty or not plain text.
std::string header_line(const net::HttpResponse& response, std::string_view name) {
    const auto value = net::find_header(response.headers, name).value_or("");
    // One line break or byte outside ASCII drops the whole header, so a server cannot add lines of
    // its own to the reply.
    const bool is_plain = std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
    return is_plain && !value.empty() ? fmt::format("{}: {}\n", name, value) : "";
}

// The limit counts bytes of the converted text, not of the body as received. The notice comes on
// top of it.
std::string body_text(std::string_view body, std::size_t max_bytes) {
    auto text = utf8::lossy(body);
    if (text.size() <= max_bytes) return text;
    return fmt::format(
        "{}\n\n[truncated at {} bytes; full response was larger. Re-call with max_bytes if you need more.]",
        utf8::first_bytes(text, max_bytes),
        max_bytes);
}

}  // namespace

// With no redirects followed, a 3xx answer cannot lead to a host that the guard has not checked.
net::HttpRequest pinned_request(const FetchTarget& target, Duration timeout) {
    // A browser takes an address with spaces in it, so agents write them; the client does not.
    return {.url = replace_all(target.url, " ", "%20"),
            .timeout = timeout,
            .max_body_size = kLargestBody,
            .max_redirects = 0,
            .pinned_address = platform::format_ip_address(target.address)};
}

Reply tw_web_fetch(const Params& params) {
    const auto url = params.text("url");
    if (!url) return fail("tw_web_fetch: missing required 'url' (string)");
    const auto target = check_fetch_target(*url, user_approved_private());
    if (!target) return refusal(target.error());

    const auto response = net::fetch(pinned_request(*target, Duration(bounded(params, "timeout_ms", kTimeoutMs))));
    if (!response) return failure(response.error(), *url);
    // Header lines bring their own line break, so an absent one leaves no gap and a blank line
    // always precedes the body. `Location` lets the caller request the new address in another
    // call, which passes the guard again.
    return fmt::format("HTTP {}\n{}{}\n{}",
                       response->status,
                       header_line(*response, "Content-Type"),
                       response->is_success() ? "" : header_line(*response, "Location"),
                       body_text(response->body, bounded(params, "max_bytes", kMaxBytes)));
}

}  // namespace tw::tools

/*
 * Posts an address and password to the sign-in endpoint and reads the session key out of the
 * answer. The two halves are separate so that a caller can word a failed request, an unreadable
 * answer and an answer without a token differently.
 */
#include "account/login_request.h"

#include "account/query.h"
#include "base/build_info.h"
#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cloud/endpoint.h"
#include "platform/environment.h"

namespace tw::account {
namespace {

constexpr std::size_t kExcerptLength = 300;

tl::unexpected<Error> refusal(int status, std::string_view body) {
    return fail("HTTP {} — {}", status, utf8::first_characters(body, kExcerptLength));
}

}  // namespace

std::string sign_in_endpoint() {
    // A blank variable counts as unset. The request path brings its own `/v1`, so one at the end
    // of the root has to go or it would appear twice.
    return cloud::strip_v1_suffix(platform::non_blank_env("NIMBRA_API_URL").value_or(std::string(product::kCloudRoot)));
}

Result<std::string> post_login(const std::string& endpoint, const Credentials& credentials, std::stop_token stop) {
    // Only the address is trimmed; spaces at either end of a password may belong to it.
    const json::Value body = {{"email", trim(credentials.email)}, {"password", credentials.password}};
    const cloud::Client client{.base_url = endpoint};
    const auto response = client.send({.method = "POST",
                                       .path = "/v1/users/login",
                                       .body = json::compact(body),
                                       .timeout = kQueryTimeout,
                                       .stop = std::move(stop)});
    if (response) {
        if (!response->is_success()) return refusal(response->status, response->body);
        return response->body;
    }

    const auto& error = response.error();
    if (error.kind != net::HttpError::Kind::Body) return fail(error.text);
    // The status arrived although the body broke off, and a refusal tells more than a read error:
    // a broken 401 is reported as "HTTP 401 — (no body)".
    if (error.response && error.response->status >= 400) return refusal(error.response->status, "(no body)");
    return fail("read body: {}", error.cause);
}

Result<std::optional<NimbraLoginInfo>> read_login_answer(const std::string& body,
                                                         const std::string& sent_email,
                                                         const std::string& endpoint) {
    TW_TRY(const auto answer, json::parse_json_value(body));
    // A blank token is treated like a missing one, so no caller ever installs an empty key.
    const auto token = unless_blank(json::text_at(answer, {"token"}));
    if (!token) return std::nullopt;
    return NimbraLoginInfo{.token = *token,
                           .email = json::text_at(answer, {"user", "email"}).value_or(std::string(trim(sent_email))),
                           .tier = json::text_at(answer, {"user", "tier"}).value_or("free"),
                           .endpoint = endpoint};
}

}  // namespace tw::account

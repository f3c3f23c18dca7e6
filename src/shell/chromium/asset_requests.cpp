/*
 * Turns a request of the window into the JSON parameters that fulfil it, from the assets or from a
 * given page. Both ways share one builder, which answers with status 200.
 */
#include "shell/chromium/asset_requests.h"

#include "base/encoding.h"
#include "base/json.h"

namespace tw::shell::chromium {
namespace {

json::Value header(std::string_view name, std::string_view value) {
    return {{"name", name}, {"value", value}};
}

json::Value fulfilment(std::string_view content_type, std::string_view body, std::string_view policy) {
    json::Value headers = json::Value::array({header("Content-Type", content_type)});
    if (!policy.empty()) headers.push_back(header("Content-Security-Policy", policy));
    return {{"responseCode", 200}, {"responseHeaders", std::move(headers)}, {"body", base64_encode(body)}};
}

}  // namespace

Result<json::Value> answer_asset_request(std::span<const Asset> assets, std::string_view url, std::string_view policy) {
    // The slash keeps out addresses that merely begin with the origin, such as the origin followed
    // by ":1/".
    if (!url.starts_with(kWebUiOrigin) || !url.substr(kWebUiOrigin.size()).starts_with('/')) {
        return fail("{} is not part of Tidewell", url);
    }
    auto path = url.substr(kWebUiOrigin.size());
    // "/app.js?v=2#top" is looked up as "/app.js"; with neither mark, find_first_of gives npos and
    // the path stays whole.
    path = path.substr(0, path.find_first_of("?#"));
    TW_TRY(const auto asset, serve_asset(assets, path, policy));
    return fulfilment(asset.content_type, asset.body, asset.content_security_policy);
}

json::Value answer_with_page(std::string_view html) {
    // The page has no script, and nothing that it shows may run one.
    return fulfilment("text/html; charset=utf-8", html, "default-src 'none'; style-src 'unsafe-inline'");
}

}  // namespace tw::shell::chromium

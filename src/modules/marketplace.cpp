#include "modules/marketplace.h"

#include "base/encoding.h"
#include "base/text.h"
#include "base/utf8.h"
#include "modules/catalog.h"

namespace tw::modules {
namespace {

using namespace std::chrono_literals;

constexpr Duration kListTimeout = 10s;
constexpr Duration kChangeTimeout = 15s;
constexpr Duration kRunTimeout = 60s;

struct ToolRunRequest {
    std::string tool;
    json::Value inputs;
    std::string surface;

    static constexpr auto kJson = json::record("ToolRunRequest",
                                               json::field("tool", &ToolRunRequest::tool),
                                               json::field("inputs", &ToolRunRequest::inputs),
                                               json::field("surface", &ToolRunRequest::surface));
};

bool is_not_found(const net::HttpResult& result) {
    return !result && result.error().status() == 404;
}

bool is_key_rejected(const net::HttpResult& result) {
    return !result && net::is_rejected_key(result.error().status());
}

/// The web UI reads the status and the service's explanation out of this text.
std::string http_error_text(const net::HttpError& error) {
    constexpr std::size_t kLongestBody = 512;
    if (error.status() == 0 || !error.response) return error.text;
    const auto body = utf8::lossy(error.response->body);
    return fmt::format(
        "HTTP {}: {}{}", error.status(), utf8::first_bytes(body, kLongestBody), body.size() > kLongestBody ? "…" : "");
}

Marketplace::Answer answer_of(const net::HttpResult& result, const std::string& path) {
    if (!result) return fail("{}: {}", path, http_error_text(result.error()));
    return context(json::parse_json_value(result->body), "parse " + path);
}

Result<std::string> listing_query(std::string_view category, std::string_view sort) {
    std::vector<std::string> parameters;
    if (!category.empty()) parameters.push_back("category=" + percent_encode(category));
    if (!sort.empty()) {
        if (sort != "recent" && sort != "alphabetical" && sort != "top_rated") return fail("invalid sort: {}", sort);
        parameters.push_back(fmt::format("sort={}", sort));
    }
    return parameters.empty() ? "" : "?" + join(parameters, "&");
}

json::Value local_listing(const ModuleRegistry& registry) {
    auto rows = json::Value::array();
    for (const auto& module : registry.list()) {
        rows.push_back({{"module_id", module.id},
                        {"id", module.id},
                        {"name", module.name},
                        {"version", module.version},
                        {"installed", true},
                        {"source", "local_registry"}});
    }
    return {{"modules", rows},
            {"source", "local_registry"},
            {"auth_degraded", true},
            {"message", "Showing locally installed modules — sign in to sync with your account."}};
}

}  // namespace

Marketplace::Answer Marketplace::categories() const {
    const std::string path = "/v1/categories";
    const auto result = cloud::anonymous_client().fetch({.path = path, .timeout = kListTimeout, .stop = stop_});
    if (is_not_found(result)) return catalog_category_summary(load_shipped_catalog(resources_));
    if (!result) return fail("{}: {}", path, result.error().text);
    return answer_of(result, path);
}

Marketplace::Answer Marketplace::listing(const std::optional<std::string>& category,
                                         const std::optional<std::string>& sort) const {
    const std::string path = "/v1/marketplace/modules";
    TW_TRY(const auto client, cloud::signed_in_client());
    TW_TRY(const auto query, listing_query(category.value_or(""), sort.value_or("")));
    const auto result = client.fetch({.path = path + query, .timeout = kListTimeout, .stop = stop_});
    if (!is_not_found(result) && !is_key_rejected(result)) return answer_of(result, path);

    auto shipped = shipped_marketplace_listing(load_shipped_catalog(resources_), registry_, category, sort);
    if (is_key_rejected(result)) {
        shipped["auth_degraded"] = true;
        shipped["message"] = "Showing bundled catalog — sign in to see your account's modules.";
    }
    return shipped;
}

Marketplace::Answer Marketplace::installed() const {
    const std::string path = "/v1/modules/installed";
    TW_TRY(const auto client, cloud::signed_in_client());
    const auto result = client.fetch({.path = path, .timeout = kListTimeout, .stop = stop_});
    if (is_key_rejected(result)) return local_listing(registry_);
    return answer_of(result, path);
}

Marketplace::Answer Marketplace::install(const std::string& module_id) const {
    const std::string path = "/v1/modules/install";
    TW_TRY(const auto result, change_account(path, module_id));
    if (is_not_found(result)) {
        return fail(
            "Module downloads are temporarily unavailable — Nimbra's install endpoint is offline. This module is "
            "bundled with your TW install already; if it isn't shown as Installed, restart Tidewell.");
    }
    return answer_of(result, path);
}

Marketplace::Answer Marketplace::uninstall(const std::string& module_id) const {
    const std::string path = "/v1/modules/uninstall";
    TW_TRY(const auto result, change_account(path, module_id));
    return answer_of(result, path);
}

Marketplace::Answer Marketplace::run(const std::string& module_id,
                                     const std::string& tool,
                                     const json::Value& inputs,
                                     const std::optional<std::string>& surface) const {
    if (module_id.empty()) return fail("module_id is required");
    if (tool.empty()) return fail("tool is required");
    TW_TRY(const auto client, cloud::signed_in_client());
    const auto path_for = [](std::string_view id) { return fmt::format("/v1/modules/{}/run", id); };
    const auto result = client.fetch({.method = "POST",
                                      .path = path_for(percent_encode(module_id)),
                                      .body = json::compact(ToolRunRequest{tool, inputs, surface.value_or("tidewell")}),
                                      .timeout = kRunTimeout,
                                      .stop = stop_});
    return answer_of(result, path_for(module_id));
}

Result<net::HttpResult> Marketplace::change_account(const std::string& path, const std::string& module_id) const {
    if (module_id.empty()) return fail("module_id is required");
    TW_TRY(const auto client, cloud::signed_in_client());
    const auto body = json::compact(json::Value{{"module_id", module_id}});
    return Result<net::HttpResult>(
        tl::in_place,
        client.fetch({.method = "POST", .path = path, .body = body, .timeout = kChangeTimeout, .stop = stop_}));
}

}  // namespace tw::modules

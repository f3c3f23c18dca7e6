#include "terminal_ui/service.h"

#include "base/encoding.h"

namespace tw::terminal_ui {
namespace {

constexpr std::chrono::seconds kListTimeout{15};
constexpr std::chrono::seconds kRunTimeout{60};

Result<json::Value> fetch_json(const cloud::Client& client,
                               const cloud::Request& request,
                               Result<json::Value> (*parse)(std::string_view) = json::parse_json_value) {
    const auto what = fmt::format("{} {}", request.method, client.url_of(request.path));
    TW_TRY(const auto response, context(client.fetch(request), what + " failed"));
    return context(parse(response.body), what + " returned non-JSON");
}

}  // namespace

cloud::Client service_of(const TuiSession& session) {
    return {.base_url = session.nimbra_base,
            .token = session.token,
            .keeps_base_as_given = true,
            .sends_named_headers_only = true};
}

Result<std::vector<InstalledModule>> fetch_installed_modules(const cloud::Client& client, std::stop_token stop) {
    const cloud::Request request{.path = "/v1/modules/installed", .timeout = kListTimeout, .stop = std::move(stop)};
    TW_TRY(const auto answer, fetch_json(client, request, parse_listing));
    TW_TRY(auto listing, context(json::from_value<InstalledModulesResponse>(answer), "installed modules"));
    return std::move(listing.modules);
}

Result<RunResponse> run_tool(const cloud::Client& client, const ToolRunRequest& run, std::stop_token stop) {
    const json::Value body = {{"inputs", run.inputs}, {"surface", "tui"}, {"tool", run.tool}};
    const cloud::Request request{.method = "POST",
                                 .path = fmt::format("/v1/modules/{}/run", percent_encode(run.module_id)),
                                 .body = json::compact(body),
                                 .timeout = kRunTimeout,
                                 .stop = std::move(stop)};
    TW_TRY(const auto answer, fetch_json(client, request));
    return context(json::from_value<RunResponse>(answer), "run response");
}

}  // namespace tw::terminal_ui

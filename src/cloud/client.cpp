/*
 * Turns a request with a path into a full HTTP request for one address and token. `send` and
 * `fetch` share `to_http` and differ in the net call that they hand its result to. The factories
 * look up address and key anew on each call, and the signed-in ones fail before a client is built
 * when there is no key.
 */
#include "cloud/client.h"

#include "cloud/endpoint.h"

namespace tw::cloud {
namespace {

net::HttpRequest to_http(const Client& client, const Request& request) {
    // The caller's headers come first; those below are appended without a check for duplicates.
    auto headers = request.headers;
    if (!client.sends_named_headers_only) headers.emplace_back("Accept", "application/json");
    if (!client.token.empty() || client.sends_named_headers_only) {
        headers.emplace_back("Authorization", "Bearer " + client.token);
    }
    if (request.body) headers.emplace_back("Content-Type", "application/json");
    return {.method = request.method,
            .url = client.url_of(request.path),
            .headers = std::move(headers),
            .body = request.body,
            .timeout = request.timeout,
            .connect_timeout = request.connect_timeout,
            .read_timeout = request.read_timeout,
            .stop = request.stop,
            .max_body_size = request.max_body_size};
}

}  // namespace

std::string Client::url_of(std::string_view path) const {
    auto url = keeps_base_as_given ? base_url : strip_v1_suffix(base_url);
    return url.append(path);
}

net::HttpResult Client::send(const Request& request) const {
    return net::send(to_http(*this, request));
}

net::HttpResult Client::fetch(const Request& request) const {
    return net::fetch(to_http(*this, request));
}

Result<Client> signed_in_client() {
    TW_TRY(auto key, read_nimbra_key());
    return Client{resolve_nimbra_base_url(), std::move(key)};
}

Result<Client> signed_in_client_from_environment() {
    TW_TRY(auto key, read_nimbra_key());
    return Client{base_url_from_environment_or_root(), std::move(key)};
}

Client anonymous_client() {
    return {resolve_nimbra_base_url(), ""};
}

}  // namespace tw::cloud

/*
 * Turns each registry operation into one HTTP request and its answer into a typed result. The
 * public methods build a path and, where the operation needs one, a JSON body, and hand them to
 * `send`; they then either drop the text that comes back or read it through `parse_answer` and a
 * small reader. `send` asks the client source at every call, so a change of sign-in takes effect
 * with the next request. The object itself holds just that source and the stop token, and its
 * methods are const.
 */
#include "pairing/registry.h"

#include <utility>

#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cloud/endpoint.h"

namespace tw::pairing {
namespace {

using json::Value;
using Kind = PairingError::Kind;

constexpr Duration kTimeout = std::chrono::seconds(10);
constexpr std::uint64_t kLargestAnswer = 10ULL * 1024 * 1024;

// Both parts go in as they are, so `rest` has to bring its own leading slash: "d1" and
// "/heartbeat" give "/v1/users/me/desktops/d1/heartbeat".
std::string desktop_path(std::string_view instance_id, std::string_view rest = {}) {
    return fmt::format("/v1/users/me/desktops/{}{}", instance_id, rest);
}

PairingResult<Value> parse_answer(const std::string& text) {
    return classify(Kind::BadJson, json::parse_json_value(text));
}

// An answer without the member is no error. It gives an empty string, which a caller cannot tell
// from a folder that is stored as empty.
std::string drop_folder_of(const Value& answer) {
    return json::text_at(answer, {"mobile_drop_folder"}).value_or("");
}

// None means that there is no usable id, and the callers treat that differently: `to_device` puts
// a default `Uuid` in its place, while `check_echo` fails.
std::optional<Uuid> device_id_of(const Value& device) {
    return Uuid::parse(json::text_at(device, {"device_id"}).value_or(""));
}

std::uint64_t time_at(const Value& device, std::string_view key) {
    const auto* time = json::find(device, {key});
    // Negative numbers, fractions and numbers written as text are not unsigned, so they read as 0
    // like a missing member.
    if (time == nullptr || !time->is_number_unsigned()) return 0;
    const auto seconds = time->get<std::uint64_t>();
    // A value above 9,223,372,036,854,775,807 also becomes 0, so whatever is returned can be
    // converted to a signed 64-bit count without turning negative.
    return std::in_range<std::int64_t>(seconds) ? seconds : 0;
}

PairedDevice to_device(const Value& device) {
    return {
        .device_id = device_id_of(device).value_or(Uuid()),
        .device_name = json::text_at(device, {"device_name"}).value_or(""),
        .phone_pubkey_b64 = json::text_at(device, {"phone_pubkey_fp"}).value_or(""),
        .paired_at_unix = time_at(device, "paired_at"),
        .last_seen_at_unix = time_at(device, "last_seen_at"),
    };
}

// Compares parsed ids and not their text, so any spelling that `Uuid::parse` reads as the same id
// passes.
PairingResult<void> check_echo(const Value& answer, const Uuid& sent) {
    const auto echoed = device_id_of(answer);
    if (!echoed) {
        const auto* member = json::find(answer, {"device_id"});
        // Tells an absent member from one that is there but is no UUID: the first is shown as the
        // word nothing, the second as its JSON, for example null.
        const auto shown = member == nullptr ? "nothing" : json::compact(*member);
        return failure(Kind::BadJson, "Nimbra did not return a device_id UUID, got: " + shown);
    }
    if (*echoed == sent) return {};
    return failure(Kind::BadJson,
                   fmt::format("Nimbra echoed device_id {} but we sent {}", echoed->text(), sent.text()));
}

}  // namespace

DesktopRegistryClient::DesktopRegistryClient(cloud::ClientSource client, std::stop_token stop)
    : client_(std::move(client)), stop_(std::move(stop)) {}

PairingResult<std::string> DesktopRegistryClient::put_desktop(std::string_view instance_id,
                                                              std::string_view name,
                                                              std::string_view public_key,
                                                              std::string_view fingerprint) const {
    const Value body = {
        {"endpoint_kind", "lan_or_relay"},
        {"fingerprint", fingerprint},
        {"instance_name", name},
        {"public_key", public_key},
    };
    // A failure of `send` passes through the chain unchanged; the answer is parsed and read only
    // after success.
    return send("PUT", desktop_path(instance_id), json::compact(body)).and_then(parse_answer).map(drop_folder_of);
}

PairingResult<void> DesktopRegistryClient::delete_desktop(std::string_view instance_id) const {
    // The answer's text is dropped without being parsed, so an empty body is as good as any other
    // once `send` has succeeded.
    TW_CHECK(send("DELETE", desktop_path(instance_id)));
    return {};
}

PairingResult<void> DesktopRegistryClient::post_paired_device(std::string_view instance_id,
                                                              const Uuid& device_id,
                                                              std::string_view name,
                                                              std::string_view fingerprint) const {
    const Value body = {{"device_id", device_id.text()}, {"device_name", name}, {"device_pubkey_fp", fingerprint}};
    TW_TRY(const auto text, send("POST", desktop_path(instance_id, "/paired-devices"), json::compact(body)));
    TW_TRY(const auto answer, parse_answer(text));
    // By now the registry has answered with success, so a failure of this check does not prove
    // that the device was not recorded.
    return check_echo(answer, device_id);
}

PairingResult<std::vector<PairedDevice>> DesktopRegistryClient::get_paired_devices(std::string_view instance_id) const {
    TW_TRY(const auto answer, send("GET", desktop_path(instance_id, "/paired-devices")).and_then(parse_answer));
    std::vector<PairedDevice> devices;
    const auto* listed = json::find(answer, {"paired_devices"});
    // Valid JSON without such an array counts as an empty list. Only a failed request or text that
    // is not JSON is reported as an error.
    if (listed == nullptr || !listed->is_array()) return devices;
    for (const auto& device : *listed) {
        // Every element gives one entry, even if none of its members can be used, so the list is
        // as long as the array and in its order.
        devices.push_back(to_device(device));
    }
    return devices;
}

PairingResult<void> DesktopRegistryClient::delete_paired_device(std::string_view instance_id,
                                                                const Uuid& device_id) const {
    TW_CHECK(send("DELETE", desktop_path(instance_id, "/paired-devices/" + device_id.text())));
    return {};
}

PairingResult<void> DesktopRegistryClient::put_heartbeat(std::string_view instance_id,
                                                         const std::optional<std::string>& tailnet_url) const {
    // The two members change together. Without a URL, `endpoint` is still sent, as JSON null, and
    // is not left out.
    const Value body = {
        {"endpoint", tailnet_url ? Value(*tailnet_url) : Value()},
        {"endpoint_kind", tailnet_url ? "tailnet" : "relay"},
    };
    TW_CHECK(send("PUT", desktop_path(instance_id, "/heartbeat"), json::compact(body)));
    return {};
}

PairingResult<std::string> DesktopRegistryClient::put_drop_folder(std::string_view instance_id,
                                                                  std::string_view folder) const {
    const auto body = json::compact(Value{{"mobile_drop_folder", folder}});
    return send("PUT", desktop_path(instance_id, "/drop-folder"), body).and_then(parse_answer).map(drop_folder_of);
}

PairingResult<std::string> DesktopRegistryClient::send(std::string method,
                                                       std::string path,
                                                       std::optional<std::string> body) const {
    // While nobody is signed in, it is the registry that refuses.
    const auto signed_in = client_();
    // `client` is a value of its own, so the settings changed below hold for this request alone.
    auto client = signed_in ? *signed_in : cloud::Client{cloud::base_url_from_environment_or_root(), ""};
    // The registry's address is the service root as it was given, less any "/" at its end: it loses no blank and no
    // "/v1", which the paths already start with.
    client.base_url = std::string(trim_end(client.base_url, "/"));
    client.keeps_base_as_given = true;
    client.sends_named_headers_only = true;
    // Has to be built before the fetch, which moves `method` and `path` away; the error messages
    // below still need them.
    const auto request_line = fmt::format("{} {}", method, client.url_of(path));
    const auto answer = client.fetch({.method = std::move(method),
                                      .path = std::move(path),
                                      .body = std::move(body),
                                      .timeout = kTimeout,
                                      .stop = stop_,
                                      .max_body_size = kLargestAnswer});
    if (answer) return utf8::lossy(answer->body);

    const auto& error = answer.error();
    // Only this branch hands a status to the caller. An error whose response has a status below
    // 400 goes on to the messages below.
    if (error.response && error.response->status >= 400) {
        const int status = error.response->status;
        // The body is quoted only if the status itself was the failure. If a 500 came and then
        // reading its body failed, the message still names HTTP 500 but ends after the colon.
        const auto text = error.kind == net::HttpError::Kind::Status ? utf8::lossy(error.response->body) : "";
        return failure(Kind::Http, fmt::format("{} -> HTTP {}: {}", request_line, status, text), status);
    }
    if (error.kind == net::HttpError::Kind::Body) return failure(Kind::Http, "read body: " + error.cause);
    return failure(Kind::Http, fmt::format("{} -> {}", request_line, error.cause));
}

}  // namespace tw::pairing

/*
 * Finds the service address and the key by asking the environment first and a gateway
 * configuration second. Both configuration lookups go through `read_provider_setting`, which keeps
 * "not set" apart from "could not be read"; the resolving functions then treat the two alike. The
 * remaining functions convert an address between its two forms, after `tidy` has removed blanks
 * and a trailing "/".
 */
#include "cloud/endpoint.h"

#include "base/json.h"
#include "base/product.h"
#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace tw::cloud {
namespace {

constexpr std::string_view kV1 = "/v1";

// The result is a view into `address`, so it must not outlive the text behind it.
std::string_view tidy(std::string_view address) {
    return trim_end(trim(address), "/");
}

/// A text member of the Nimbra provider's entry in a gateway configuration, trimmed.
Result<std::optional<std::string>> read_provider_setting(const Path& file, std::string_view key) {
    // An absent file means "not set", whereas one that cannot be read or parsed is an error.
    if (!platform::is_file(file)) return std::nullopt;
    TW_TRY(const auto text, platform::read_file(file));
    TW_TRY(const auto document, json::parse_json_value(text));
    const auto setting = json::text_at(document, {"models", "providers", "nimbra", key}).value_or("");
    // A missing setting becomes "" here and then counts as unset, just as a blank one does.
    return unless_blank(std::string(trim(setting)));
}

}  // namespace

std::optional<std::string> base_url_from_environment() {
    for (const auto* variable : {"NIMBRA_BASE", "NIMBRA_URL", "VELMORA_NIMBRA_URL"}) {
        if (auto value = platform::non_blank_env(variable)) return value;
    }
    return std::nullopt;
}

Result<std::optional<std::string>> read_system_vavorodo_base_url() {
    const auto file = platform::system_vavorodo_config_path();
    if (!file) return std::nullopt;
    return read_provider_setting(*file, "baseUrl");
}

std::string resolve_nimbra_base_url() {
    if (auto given = base_url_from_environment()) return *given;
    // The first `value_or` turns a failed read into "not set", so a broken configuration leads to
    // the built-in root instead of an error.
    return read_system_vavorodo_base_url().value_or(std::nullopt).value_or(std::string(product::kCloudRoot));
}

std::string base_url_from_environment_or_root() {
    return base_url_from_environment().value_or(std::string(product::kCloudRoot));
}

Result<std::string> read_nimbra_key() {
    if (const auto key = platform::non_blank_env(kKeyVariable)) return std::string(trim(*key));
    if (auto key = read_provider_setting(platform::chat_json_path(), "apiKey").value_or(std::nullopt)) return *key;
    return fail("not logged in");
}

std::string ensure_v1_suffix(std::string_view address) {
    const auto base = tidy(address);
    // Without this, a blank address would become the bare path "/v1".
    if (base.empty()) return std::string(address);
    const bool has_v1 = base.ends_with(kV1) || contains(base, "/v1/") || contains(base, "/v1?");
    return std::string(base).append(has_v1 ? "" : kV1);
}

std::string strip_v1_suffix(std::string_view address) {
    auto root = tidy(address);
    if (root.ends_with(kV1)) root.remove_suffix(kV1.size());
    return std::string(root);
}

std::optional<std::string> migrate_origin_base_url(std::string_view address) {
    const auto origin = tidy(address);
    const auto separator = origin.find("://");
    if (separator == std::string_view::npos || contains(origin.substr(separator + 3), "/")) return std::nullopt;
    auto base = ensure_v1_suffix(origin);
    if (base == trim(address)) return std::nullopt;
    return base;
}

}  // namespace tw::cloud

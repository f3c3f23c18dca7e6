#include "gateway/provider.h"

#include <algorithm>
#include <array>

#include "base/build_info.h"
#include "base/text.h"
#include "cloud/endpoint.h"
#include "gateway/agent_tools.h"
#include "gateway/document.h"
#include "gateway/models.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/log.h"

namespace tw::gateway {
namespace {

using cloud::Tier;
using platform::print_error;

/// Tool definitions that were written under a lower stamp are replaced.
constexpr std::uint64_t kToolStamp = 9;
constexpr std::string_view kToolStampKey = "_stamped_tools_version";

struct FoundKey {
    std::string key;
    ApiKeySource source;
};

bool needs_tools(const Json& params) {
    const Json* tools = json::find(params, {"tools"});
    if (tools == nullptr) return true;
    const Json* stamp = json::find(params, {kToolStampKey});
    const bool current = stamp != nullptr && stamp->is_number_integer() && *stamp >= kToolStamp;
    return tools->is_array() && (tools->empty() || !current);
}

void stamp_provider_params_and_tools(Json& entry) {
    Json& params = ensure_object(entry, {"params"});
    params.emplace("tool_execution", "client");
    params.emplace("max_tokens", 8000);
    if (needs_tools(params)) {
        params["tools"] = tool_schema_list();
        params[kToolStampKey] = kToolStamp;
    }
}

void enable_gateway_plugin_entry(Json& document, std::string_view id) {
    ensure_object(document, {"plugins", "entries", id}).emplace("enabled", true);
    Json& allowed = *document["plugins"].emplace("allow", Json::array()).first;
    if (allowed.is_array() && std::find(allowed.begin(), allowed.end(), Json(id)) == allowed.end()) {
        allowed.push_back(id);
    }
}

/// What a new entry and a refreshed one both need beside their key, address and models.
void complete_entry(Json& document, Json& entry) {
    stamp_provider_params_and_tools(entry);
    enable_gateway_plugin_entry(document, kProviderId);
    enable_gateway_plugin_entry(document, "workflow-ext");
}

void backfill(Json& document) {
    if (!backfill_model_capabilities(document)) return;
    print_error(
        "[tidewell] Lesson 1136: backfilled missing model capability fields (maxTokens / contextWindow / reasoning)");
}

Json& model_list(Json& entry) {
    Json& models = entry["models"];
    if (!models.is_array()) models = Json::array();
    return models;
}

Result<NimbraProviderOutcome> refresh_entry(ConfigFile::Edit& edit, Json& entry, std::optional<Tier> tier) {
    Json& models = model_list(entry);
    add_missing_tier_models(models, tier.value_or(Tier::Free));
    if (tier) prune_off_tier_models(models, *tier);
    backfill(edit.document());
    complete_entry(edit.document(), entry);

    const auto stored = entry["baseUrl"].get<std::string>();
    const auto migrated = cloud::migrate_origin_base_url(stored);
    if (migrated) entry["baseUrl"] = *migrated;
    TW_CHECK(edit.save());
    if (migrated) print_error("[tidewell] Lesson 451: migrated baseUrl {} → {} (in-place)", stored, *migrated);
    return NimbraProviderOutcome{
        .endpoint = migrated.value_or(stored), .configured = true, .key_source = ApiKeySource::Existing};
}

Result<std::optional<std::string>> read_system_key() {
    const auto file = platform::system_vavorodo_config_path();
    if (!file || !platform::is_file(*file)) return std::nullopt;
    TW_TRY(const auto text, platform::read_file(*file));
    TW_TRY(const auto document, context(json::parse_json_value(text), "parse"));
    return literal_key(document);
}

std::optional<FoundKey> find_key() {
    if (auto key = environment_key()) return FoundKey{std::move(*key), ApiKeySource::Env};
    const auto key = read_system_key();
    if (!key) print_error("[tidewell] could not read system vavorodo for Nimbra key fallback: {}", key.error());
    if (!key || !*key) return std::nullopt;
    return FoundKey{**key, ApiKeySource::SystemVavoRodo};
}

std::string find_address() {
    if (auto given = trimmed_unless_blank(platform::get_env("NIMBRA_API_URL"))) return *given;
    return cloud::read_system_vavorodo_base_url().value_or(std::nullopt).value_or(std::string(product::kCloudRoot));
}

/// A key, or a reference that may lead to one. Only a reference to the environment can be checked here.
bool is_usable_key(const Json& api_key) {
    if (filled_text_at(api_key, {})) return true;
    const auto id = unless_blank(json::text_at(api_key, {"id"}));
    return id && (json::text_at(api_key, {"source"}) != "env" || platform::non_blank_env(*id));
}

void fill_models(Json& models, Tier tier) {
    if (models.empty()) {
        seed_tier_models(models, tier);
    } else {
        ensure_default_model_entry(models);
        add_missing_tier_models(models, tier);
    }
}

Result<NimbraProviderOutcome> build_entry(ConfigFile::Edit& edit, Tier tier) {
    const auto found = find_key();
    const auto address = find_address();
    if (!found) {
        print_error(
            "[tidewell] Nimbra provider login required (no key in env, system vavorodo, or SecretRef) — chat panel "
            "will block on login modal");
        return NimbraProviderOutcome{.endpoint = address, .key_source = ApiKeySource::LoginRequired};
    }

    backfill(edit.document());
    Json& entry = ensure_object(edit.document(), {"models", "providers", kProviderId});
    const auto given = unless_blank(json::text_at(entry, {"baseUrl"})).value_or(cloud::ensure_v1_suffix(address));
    const auto base_url = cloud::migrate_origin_base_url(given).value_or(given);
    entry["baseUrl"] = base_url;
    if (!is_usable_key(entry["apiKey"])) entry["apiKey"] = found->key;
    entry.emplace("api", "openai-completions");
    fill_models(model_list(entry), tier);
    complete_entry(edit.document(), entry);
    TW_CHECK(edit.save());

    const auto endpoint = cloud::strip_v1_suffix(base_url);
    print_error("[tidewell] Nimbra provider config: wrote models.providers.{} (apiKey from {}, endpoint={})",
                kProviderId,
                key_source_name(found->source),
                endpoint);
    print_error("[tidewell] Nimbra plugin: wrote plugins.entries.{}.enabled = true (Lesson 535)", kProviderId);
    return NimbraProviderOutcome{.endpoint = endpoint, .configured = true, .key_source = found->source};
}

}  // namespace

std::string_view key_source_name(ApiKeySource source) {
    constexpr std::array kNames = {"Env", "SystemVavoRodo", "Existing", "None", "LoginRequired"};
    return kNames.at(static_cast<std::size_t>(source));
}

Result<NimbraProviderOutcome> ensure_nimbra_provider_config_for_tier(ConfigFile& config, std::optional<Tier> tier) {
    TW_TRY(auto edit, config.edit());
    Json* entry = provider_entry(edit.document());
    if (entry != nullptr && filled_text_at(*entry, {"apiKey"}) && filled_text_at(*entry, {"baseUrl"})) {
        return refresh_entry(edit, *entry, tier);
    }
    return build_entry(edit, tier.value_or(Tier::Free));
}

}  // namespace tw::gateway

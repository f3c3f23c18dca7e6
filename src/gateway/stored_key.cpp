#include "gateway/stored_key.h"

#include "base/text.h"
#include "cloud/endpoint.h"
#include "gateway/document.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/log.h"

namespace tw::gateway {
namespace {

constexpr auto kNowhere = std::string::npos;

bool is_secret_ref(const Json& api_key) {
    return json::text_at(api_key, {"source"}) == "env" && json::text_at(api_key, {"id"}) == cloud::kKeyVariable;
}

/// Empties the provider entry's `apiKey` in a text that cannot be parsed. Other providers' keys are the user's to
/// rescue, so the search ends at the first object that opens or closes inside the entry; we write the key before that.
std::string without_key(std::string text) {
    constexpr std::string_view kEntry = R"("nimbra")";
    constexpr std::string_view kMember = R"("apiKey")";
    constexpr std::string_view kGap = ": \t\r\n";
    for (auto at = text.find(kEntry); at != kNowhere; at = text.find(kEntry, at + 1)) {
        const auto opening = text.find_first_not_of(kGap, at + kEntry.size());
        if (opening == kNowhere || text[opening] != '{') continue;
        const auto member = text.find(kMember, opening);
        if (member == kNowhere || member > text.find_first_of("{}", opening + 1)) continue;
        const auto quote = text.find_first_not_of(kGap, member + kMember.size());
        if (quote == kNowhere || text[quote] != '"') continue;
        text.erase(quote + 1, text.find_first_of("\"\n", quote + 1) - quote - 1);
    }
    return text;
}

Result<void> blank_key_in(const Path& damaged_file) {
    TW_TRY(const auto text, platform::read_if_present(damaged_file));
    if (!text) return {};
    auto blanked = without_key(*text);
    if (const auto key = environment_key()) blanked = replace_all(blanked, *key, "");
    if (blanked == *text) return {};
    return platform::replace_file(damaged_file, blanked, platform::Access::OwnerOnly);
}

Result<bool> put_reference(ConfigFile::Edit& edit) {
    Json* entry = provider_entry(edit.document());
    if (entry == nullptr) return false;
    Json& api_key = (*entry)["apiKey"];
    if (is_secret_ref(api_key)) return true;

    api_key = {{"id", cloud::kKeyVariable}, {"provider", "default"}, {"source", "env"}};
    TW_CHECK(edit.save());
    platform::print_error("[tidewell] nimbra_logout: restored SecretRef in vavorodo.json");
    return true;
}

}  // namespace

ProviderStatus provider_status(const ConfigFile& config) {
    const Json document = config.read();
    return {
        .has_key = literal_key(document).has_value(),
        .endpoint = json::text_at(document, {"models", "providers", kProviderId, "baseUrl"}).value_or(""),
    };
}

Result<void> replace_secret_ref_with_literal(ConfigFile& config) {
    const auto key = environment_key();
    if (!key) return fail("{} is not set", cloud::kKeyVariable);
    TW_TRY(auto edit, config.edit());
    Json* entry = provider_entry(edit.document());
    if (entry == nullptr) return fail("{} has no provider entry", to_text(config.path()));
    if (json::text_at(*entry, {"apiKey"}) == key) return {};

    (*entry)["apiKey"] = *key;
    TW_CHECK(edit.save());
    platform::print_error("[tidewell] nimbra_login: replaced SecretRef with literal JWT in vavorodo.json");
    return {};
}

Result<bool> restore_api_key_secret_ref(ConfigFile& config) {
    TW_TRY(auto edit, config.edit());
    auto restored = edit.was_object() ? put_reference(edit) : blank_key_in(config.path()).map([] { return false; });
    TW_CHECK(context(blank_key_in(config.backup_path()), to_text(config.backup_path())));
    return restored;
}

bool publish_env_key_from_chat_json(const ConfigFile& config) {
    if (environment_key()) return false;
    const auto key = literal_key(config.read());
    if (!key) return false;

    platform::set_env(cloud::kKeyVariable, *key);
    platform::log_line("publish_env_key_from_chat_json: published NIMBRA_API_KEY from chat.json literal");
    platform::print_error("[tidewell] NIMBRA_API_KEY: published from chat.json literal (env var was empty)");
    return true;
}

}  // namespace tw::gateway

/*
 * Keeps the API keys of the providers, and their optional base addresses, in step between the
 * vault and the process environment. A change by `set` or `clear` is checked, saved to the vault,
 * copied to the environment and only then announced, which stops the gateway and sends a usage
 * event. `restore_provider_keys_env` and `follow_vault` go the other way and bring the environment
 * in line with what the vault holds. Those two do not ask for a sign-in; `list`, `set` and `clear`
 * do.
 */
#include "secrets/provider_keys.h"

#include <algorithm>
#include <array>

#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cloud/client.h"
#include "cloud/endpoint.h"
#include "net/url.h"
#include "platform/environment.h"
#include "platform/log.h"

namespace tw::secrets {
namespace {

constexpr std::size_t kShortestSessionKey = 16;
constexpr std::size_t kLongestKey = 4096;
// `set` and `clear` send their event before they return, so a slow service would hold them up
// without this.
constexpr std::chrono::seconds kEventTimeout{3};
constexpr std::array<std::string_view, 3> kLocalHosts = {"localhost", "127.0.0.1", "0.0.0.0"};

Result<void> require_sign_in() {
    // An unset variable and an empty one count alike.
    const auto key = platform::get_env(cloud::kKeyVariable).value_or("");
    if (key.empty()) {
        return fail(
            "Sign in to Tidewell before managing provider keys. The login flow sets NIMBRA_API_KEY in the process env; "
            "we refuse to store BYO keys until that's present.");
    }
    if (utf8::length(key) < kShortestSessionKey) return fail("NIMBRA_API_KEY in env is too short to be a valid JWT");
    return {};
}

Result<void> check_key(std::string_view key) {
    if (key.empty()) return fail("API key cannot be empty");
    // Goes by code point, not by byte, so that whitespace outside ASCII can be recognised too.
    for (auto rest = key; !rest.empty();) {
        const auto character = utf8::decode(rest);
        if (utf8::is_white_space(character.code_point)) return fail("API key cannot contain whitespace");
        // An environment variable would end there.
        if (character.code_point == 0) return fail("API key cannot contain a NUL character");
        rest.remove_prefix(character.size);
    }
    // Counts characters, not bytes: 4096 pass and 4097 do not.
    if (utf8::length(key) > kLongestKey) return fail("API key too long (>{} chars)", kLongestKey);
    return {};
}

/// The key is sent to this address, so it must be encrypted on its way unless it stays on this machine.
Result<void> check_base_url(std::string_view address) {
    if (const auto url = net::parse_url(address)) {
        // The host must equal an entry of the list, so a longer name that merely begins with
        // "localhost" does not count as local. An address that cannot be parsed ends in the same
        // error as a refused one.
        const bool local = std::ranges::find(kLocalHosts, url->host) != kLocalHosts.end();
        if (url->scheme == "https" || (url->scheme == "http" && local)) return {};
    }
    return fail("base_url must start with https:// (or http://localhost for local Ollama); got `{}`", address);
}

// Reports the length and the stamp of a key, not the key itself. `is_set` speaks of the vault
// alone: a key found only in the environment is shown as not set.
ProviderKeyEntry describe(const Provider& provider, Vault::Contents& contents) {
    ProviderKeyEntry entry{.provider_id = std::string(provider.id),
                           .env_var = std::string(provider.key_variable),
                           .display_name = std::string(provider.display_name)};
    if (const auto* key = contents.find(provider.key_variable)) {
        entry.is_set = true;
        entry.value_len = utf8::length(key->value);
        entry.created_at = key->created_at;
    }
    const auto* stored_url = contents.find(provider.base_url_variable());
    // The address, unlike the key, falls back to the environment when the vault has none.
    entry.base_url = stored_url != nullptr ? stored_url->value : platform::get_env(provider.base_url_variable());
    return entry;
}

Result<void> send_usage_event(std::string_view event, const Provider& provider) {
    TW_TRY(const auto client, cloud::signed_in_client());
    // The body names the event and the provider; neither the key nor the address goes along.
    const json::Value body = {{"event", event}, {"provider_id", provider.id}};
    const cloud::Request request{
        .method = "POST", .path = "/v1/telemetry/byok-event", .body = json::compact(body), .timeout = kEventTimeout};
    TW_CHECK(context(client.fetch(request), event));
    return {};
}

}  // namespace

// `stop_gateway` must hold a function, because calling an empty `std::function` throws.
ProviderKeys::ProviderKeys(Vault& vault, std::function<Result<void>()> stop_gateway)
    : vault_(vault), stop_gateway_(std::move(stop_gateway)) {}

Result<std::vector<ProviderKeyEntry>> ProviderKeys::list() {
    TW_CHECK(require_sign_in());
    TW_TRY(auto contents, vault_.open());
    std::vector<ProviderKeyEntry> entries;
    for (const auto& provider : providers())
        entries.push_back(describe(provider, contents));
    return entries;
}

Result<ProviderKeySummary> ProviderKeys::set(const std::string& provider_id,
                                             const std::string& api_key,
                                             const std::optional<std::string>& base_url) {
    TW_CHECK(require_sign_in());
    TW_TRY(const auto provider, find_provider(provider_id));
    // Everything is checked before `store`, so refused input changes neither the vault nor the
    // environment.
    TW_CHECK(check_key(api_key));
    // A blank address counts as none, and `store` then removes one saved earlier.
    const auto address = unless_blank(base_url);
    if (address) TW_CHECK(check_base_url(*address));

    TW_TRY(const auto entry, store(provider, api_key, address));
    // The key is already stored here, so an error from this line does not mean that the change was
    // undone.
    TW_CHECK(announce("byok_key_saved", provider));
    return ProviderKeySummary{entry.provider_id, entry.env_var, entry};
}

Result<bool> ProviderKeys::clear(const std::string& provider_id) {
    TW_CHECK(require_sign_in());
    TW_TRY(const auto provider, find_provider(provider_id));
    // A provider without a stored key fails here, so nothing is announced for it.
    TW_CHECK(discard(provider));
    TW_CHECK(announce("byok_key_cleared", provider));
    return true;
}

Result<std::size_t> ProviderKeys::restore_provider_keys_env() {
    TW_TRY(auto contents, vault_.open());
    std::size_t restored = 0;
    for (const auto& provider : providers()) {
        const auto* key = contents.find(provider.key_variable);
        // A key that is not in the vault leaves the environment alone, so a value set from outside
        // survives.
        if (key == nullptr) continue;
        if (const auto* url = contents.find(provider.base_url_variable())) {
            // Any secret can be given this name. The key stays back too: it was not meant for the default address.
            if (!check_base_url(url->value)) {
                platform::print_error(
                    "[tidewell] provider-keys: WARNING — {} not restored: {} is no safe address", key->name, url->name);
                continue;
            }
            platform::set_env(url->name, url->value);
        }
        // The result counts keys, not addresses: of three providers, two with a key and one of
        // those with a refused address, it is 1.
        platform::set_env(key->name, key->value);
        ++restored;
    }
    return restored;
}

Result<void> ProviderKeys::follow_vault(const std::string& name) {
    const auto all = providers();
    // Acts only on a provider's key variable that the environment already holds. Other secrets,
    // and keys not in use by this process, neither change the environment nor stop the gateway.
    if (std::ranges::find(all, name, &Provider::key_variable) == all.end() || !platform::get_env(name)) return {};
    {
        TW_TRY(auto contents, vault_.open());
        const auto* key = contents.find(name);
        // A name no longer in the vault was removed, so it leaves the environment as well. The
        // opened contents are gone at the end of this block, before the gateway is stopped.
        key != nullptr ? platform::set_env(name, key->value) : platform::unset_env(name);
    }
    return stop_gateway();
}

Result<ProviderKeyEntry> ProviderKeys::store(const Provider& provider,
                                             const std::string& api_key,
                                             const std::optional<std::string>& base_url) {
    const auto url_variable = provider.base_url_variable();
    TW_TRY(auto contents, vault_.open());
    contents.put({.name = std::string(provider.key_variable), .value = api_key, .created_at = time_stamp()});
    // The old address goes first, so that a new key given without an address is not sent to the
    // one of the key before it.
    contents.erase(url_variable);
    if (base_url) contents.put({.name = url_variable, .value = *base_url, .created_at = time_stamp()});
    // Saving comes before the environment is touched: if it fails, the process goes on with the
    // values it had.
    TW_CHECK(contents.save());

    base_url ? platform::set_env(url_variable, *base_url) : platform::unset_env(url_variable);
    platform::set_env(provider.key_variable, api_key);
    // Must follow the changes above, since `describe` reads the address from the environment when
    // the vault has none and would otherwise report the old one.
    return describe(provider, contents);
}

Result<void> ProviderKeys::discard(const Provider& provider) {
    TW_TRY(auto contents, vault_.open());
    // Returns before `save`, so a missing key leaves the stored vault as it was. The address is
    // optional, so whether it was there is not asked below.
    if (!contents.erase(provider.key_variable)) return fail("secret `{}` not found", provider.key_variable);
    contents.erase(provider.base_url_variable());
    TW_CHECK(contents.save());

    platform::unset_env(provider.key_variable);
    platform::unset_env(provider.base_url_variable());
    return {};
}

/// Lets the gateway and the service know of a change that has been made.
Result<void> ProviderKeys::announce(std::string_view event, const Provider& provider) {
    // The outcome is kept rather than returned at once, so that the event is sent even if the
    // gateway could not be stopped. A failed event is only printed, as it must not make a finished
    // change look failed.
    auto stopped = stop_gateway();
    if (const auto sent = send_usage_event(event, provider); !sent) {
        platform::print_error("[tidewell] provider-keys: usage event not sent: {}", sent.error());
    }
    return stopped;
}

Result<void> ProviderKeys::stop_gateway() {
    // The text says that the change was saved, so call this only after that is true.
    return context(stop_gateway_(), "The change was saved, but the running gateway could not be stopped to pick it up");
}

}  // namespace tw::secrets

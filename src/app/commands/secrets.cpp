#include <limits>
#include <variant>

#include "app/app_state.h"
#include "app/commands/commands.h"

namespace tw::app {

using secrets::ProviderKeys;
using secrets::Secrets;

namespace {

/// The vault's entries, or with a part asked for, that part of every secret.
using SecretListing = std::variant<std::vector<secrets::SecretSummary>, secrets::SecretsPart>;

}  // namespace

CommandTable secrets_commands(AppState& state) {
    CommandTable table;
    auto& store = state.secret_store;
    table.add("tw_secret_set", keys("name", "value"), store, &Secrets::set);
    table.add("tw_secret_set_friendly", keys("label", "value", "lifetime", "kind"), store, &Secrets::set_friendly);
    table.add("tw_secret_delete", keys("name"), store, &Secrets::remove);
    table.add(
        "tw_secret_list",
        keys("offset", "limit"),
        [&store](std::optional<std::uint64_t> offset, std::optional<std::uint64_t> limit) -> Result<SecretListing> {
            if (!offset && !limit) return store.list();
            return store.list_part(offset.value_or(0), limit.value_or(std::numeric_limits<std::uint64_t>::max()));
        });
    table.add("tw_secret_list_ephemerals", keys(), store, &Secrets::list_ephemerals);
    table.add("tw_secret_clear_session_ephemerals", keys(), store, &Secrets::clear_session_ephemerals);
    table.add("tw_secret_clear_all_ephemerals", keys(), store, &Secrets::clear_all_ephemerals);
    table.add("tw_secret_expand", keys("input"), store, &Secrets::expand);
    table.add("tw_secret_debug_dump", keys(), store, &Secrets::debug_dump);

    table.add("tw_list_provider_keys", keys(), state.provider_keys, &ProviderKeys::list);
    table.add("tw_set_provider_key", keys("providerId", "apiKey", "baseUrl"), state.provider_keys, &ProviderKeys::set);
    table.add("tw_clear_provider_key", keys("providerId"), state.provider_keys, &ProviderKeys::clear);
    return table;
}

}  // namespace tw::app

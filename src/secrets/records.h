#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"

/// What the web UI learns about a secret: never its value. Lengths count characters.
namespace tw::secrets {

enum class Lifetime : std::uint8_t { Once, PerSession, Vault };

constexpr auto json_names(Lifetime /*tag*/) {
    return json::names("once", "per_session", "vault");
}

/// An entry of the vault.
struct SecretSummary {
    std::string name;
    std::string created_at;
    std::optional<std::string> last_used_at;
    std::uint64_t value_len = 0;

    static constexpr auto kJson = json::record("SecretSummary",
                                               json::field("name", &SecretSummary::name),
                                               json::field("created_at", &SecretSummary::created_at),
                                               json::field("last_used_at", &SecretSummary::last_used_at),
                                               json::field("value_len", &SecretSummary::value_len));
};

/// A secret of any lifetime that was just stored.
struct SecretListEntry {
    std::string name;
    Lifetime lifetime = Lifetime::Vault;
    bool ephemeral = false;
    std::uint64_t value_len = 0;
    std::string created_at;
    std::string kind;

    static constexpr auto kJson = json::record("SecretListEntry",
                                               json::field("name", &SecretListEntry::name),
                                               json::field("lifetime", &SecretListEntry::lifetime),
                                               json::field("ephemeral", &SecretListEntry::ephemeral),
                                               json::field("value_len", &SecretListEntry::value_len),
                                               json::field("created_at", &SecretListEntry::created_at),
                                               json::field("kind", &SecretListEntry::kind));
};

/// A part of the list of every secret, as the Secrets page orders it.
struct SecretsPart {
    std::vector<SecretListEntry> secrets;
    std::uint64_t offset = 0;  ///< Of the first of `secrets` among all.
    std::uint64_t total = 0;
    std::optional<std::string> vault_error;  ///< Why the list holds only the secrets in memory.

    static constexpr auto kJson = json::record("SecretsPart",
                                               json::field("secrets", &SecretsPart::secrets),
                                               json::field("offset", &SecretsPart::offset),
                                               json::field("total", &SecretsPart::total),
                                               json::field("vault_error", &SecretsPart::vault_error).omit_if_absent());
};

/// The same facts about a secret in memory, in the order of its listing.
struct EphemeralSecretRow : SecretListEntry {
    static constexpr auto kJson = json::record("EphemeralSecretRow",
                                               json::field("name", &SecretListEntry::name),
                                               json::field("lifetime", &SecretListEntry::lifetime),
                                               json::field("ephemeral", &SecretListEntry::ephemeral),
                                               json::field("kind", &SecretListEntry::kind),
                                               json::field("value_len", &SecretListEntry::value_len),
                                               json::field("created_at", &SecretListEntry::created_at));
};

}  // namespace tw::secrets

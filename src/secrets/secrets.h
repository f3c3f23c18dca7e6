#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/guarded.h"
#include "secrets/listing.h"
#include "secrets/records.h"
#include "secrets/vault.h"

namespace tw::secrets {

/// The user's named secrets: those in the vault, and the ephemeral ones, which never leave memory. For any thread.
class Secrets {
public:
    using ChangeHandler = std::function<Result<void>(const std::string& name)>;

    /// `on_change` runs after a secret of the vault was stored or removed; its error becomes that call's.
    Secrets(Vault& vault, ChangeHandler on_change) : vault_(vault), on_change_(std::move(on_change)) {}

    /// Stores a secret in the vault, in place of any of that name.
    Result<SecretSummary> set(const std::string& name, const std::string& value);

    /// Stores a secret for `lifetime`, under a name made from `label`.
    Result<SecretListEntry> set_friendly(const std::string& label,
                                         const std::string& value,
                                         const std::string& lifetime,
                                         const std::string& kind);

    /// Removes a secret from the vault. True, or an error.
    Result<bool> remove(const std::string& name);

    /// The vault's entries, in their stored order.
    Result<std::vector<SecretSummary>> list();

    /// The `limit` secrets from `offset` on of every secret, in the vault and in memory, in the Secrets page's order.
    /// A vault that cannot be opened leaves those in memory, and its error.
    SecretsPart list_part(std::uint64_t offset, std::uint64_t limit);

    std::vector<EphemeralSecretRow> list_ephemerals();

    /// Both give the number of secrets removed.
    std::uint64_t clear_session_ephemerals();
    std::uint64_t clear_all_ephemerals();

    /// `input` with a value for each `<<secret:NAME>>`, from memory before the vault; an unknown name is marked as
    /// such. Values are not expanded in turn. One call is one use of a secret, and a failed call is none.
    Result<std::string> expand(const std::string& input);

    /// The vault's entries as indented JSON, with their values masked.
    Result<std::string> debug_dump();

private:
    struct EphemeralSecret {
        SecretListEntry facts;
        std::string value;
    };
    using Values = std::map<std::string, std::string>;

    struct Pool {
        std::map<std::string, EphemeralSecret> secrets;
        std::optional<Listing> listing;  ///< Of these and the vault; dropped whenever these change.
    };

    Result<void> store(const SecretEntry& entry);
    Result<void> discard(const std::string& name);
    Result<Values> use(const std::set<std::string>& names);
    Result<Values> use_from_vault(const std::set<std::string>& names);

    Vault& vault_;
    ChangeHandler on_change_;
    Guarded<Pool> pool_;  ///< Locked before the vault, where both are.
};

}  // namespace tw::secrets

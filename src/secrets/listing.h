#pragma once

#include <cstdint>
#include <vector>

#include "secrets/records.h"
#include "secrets/vault.h"

namespace tw::secrets {

/// Every secret, those of the vault and those in memory, in the order of the Secrets page: newest first by the time of
/// each stamp, those without a readable time last, and within one time as stored, the vault's before those in memory.
/// A secret in memory hides a vault entry of its name, as it does when a reference is expanded, and takes its place.
class Listing {
public:
    /// `vault` may be null, for a vault that could not be opened.
    Listing(Vault::Summaries vault, std::vector<SecretListEntry> in_memory);

    /// Whether this lists these summaries of the vault.
    [[nodiscard]] bool lists(const Vault::Summaries& vault) const { return vault_ == vault; }

    [[nodiscard]] std::uint64_t size() const { return order_.size(); }

    /// The `limit` secrets from `offset` on, or as many as there are.
    [[nodiscard]] std::vector<SecretListEntry> part(std::uint64_t offset, std::uint64_t limit) const;

private:
    struct Place {
        double time;  ///< Milliseconds since 1970, or below any for a stamp that tells none.
        bool in_memory;
        std::uint32_t index;     ///< In the vault's summaries, or in `in_memory_`.
        std::uint32_t position;  ///< Among all, as stored, which orders those of one time.
    };

    [[nodiscard]] SecretListEntry entry_at(const Place& place) const;

    Vault::Summaries vault_;
    std::vector<SecretListEntry> in_memory_;
    std::vector<Place> order_;
};

}  // namespace tw::secrets

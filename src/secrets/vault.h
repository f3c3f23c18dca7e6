#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "crypto/sealing_key.h"
#include "platform/credentials.h"
#include "platform/files.h"
#include "platform/path.h"
#include "secrets/records.h"

namespace tw::secrets {

struct SecretEntry {
    std::string name;
    std::string value;
    std::string created_at;
    std::optional<std::string> last_used_at;

    static constexpr auto kJson =
        json::record("SecretEntry",
                     json::field("name", &SecretEntry::name),
                     json::field("value", &SecretEntry::value),
                     json::field("created_at", &SecretEntry::created_at),
                     json::field("last_used_at", &SecretEntry::last_used_at).in_every_array());
};

/// The present moment, as entries and the audit log record it: "epoch:" and the Unix time in seconds.
std::string time_stamp();

/// What a listing tells of an entry, whose value goes with it.
SecretSummary summarise(SecretEntry entry);

/// The one owner of "secrets.json", which is sealed under a key in the system's credential store. No failure ever
/// changes the file or the key.
class Vault {
public:
    /// The vault's entries, whose names are distinct. Nothing else opens the vault while this exists.
    class Contents {
    public:
        [[nodiscard]] const std::vector<SecretEntry>& entries() const { return entries_; }

        /// The entries, for a reading that ends here: the file stays as it is.
        [[nodiscard]] std::vector<SecretEntry> take_entries() && { return std::move(entries_); }

        /// Null when there is none.
        SecretEntry* find(std::string_view name);

        /// Replaces any entry of the same name.
        void put(SecretEntry entry);

        /// False when there was none.
        bool erase(std::string_view name);

        Result<void> save();

    private:
        friend class Vault;
        Contents(Vault& vault, Path file) : vault_(&vault), lock_(vault.mutex_), file_(std::move(file)) {}

        Result<void> load();
        Result<std::string> unseal(std::string_view text);

        Vault* vault_;
        std::unique_lock<std::mutex> lock_;
        Path file_;
        std::optional<crypto::SealingKey> key_;  ///< Present once a sealed file was read or written.
        std::vector<SecretEntry> entries_;
    };

    /// `folder` is the application data folder, or the reason that there is none.
    Vault(Result<Path> folder, platform::CredentialStore& store);

    /// A missing file is an empty vault. A plain file from an earlier release is sealed on the way, but only while the
    /// credential store holds no key yet; beside one it is refused and left as it is.
    Result<Contents> open();

    using Summaries = std::shared_ptr<const std::vector<SecretSummary>>;

    /// The entries' summaries, in their stored order. Those that this last read are given again for as long as the
    /// file is the same, which spares opening its seal; a write through `Contents` drops them.
    Result<Summaries> summaries();

    /// Notes in "secrets.audit.log" that the secret of this name was used.
    Result<void> audit(std::string_view name) const;

private:
    struct Listed {
        std::optional<platform::FileVersion> version;  ///< Of the file that was read.
        Summaries summaries;
    };

    [[nodiscard]] Result<Path> file() const;

    Result<Path> folder_;
    platform::CredentialStore& store_;
    std::mutex mutex_;
    std::optional<Listed> listed_;  ///< Under `mutex_`.
};

}  // namespace tw::secrets

#include "secrets/vault.h"

#include <algorithm>
#include <unordered_set>

#include "base/product.h"
#include "base/text.h"
#include "base/time.h"
#include "base/utf8.h"

namespace tw::secrets {
namespace {

using crypto::SealingKey;

constexpr std::uint32_t kVersion = 1;

struct VaultEnvelope {
    std::uint32_t version = kVersion;
    std::string blob;  ///< The list of entries, sealed.

    static constexpr auto kJson = json::record(
        "VaultEnvelope", json::field("version", &VaultEnvelope::version), json::field("blob", &VaultEnvelope::blob));
};

platform::CredentialName key_entry() {
    return {std::string(product::kIdentifier), "vault-key"};
}

Result<std::optional<SealingKey>> read_key(platform::CredentialStore& store) {
    TW_TRY(const auto text, context(store.read(key_entry()), "keychain unavailable"));
    if (!text) return std::nullopt;
    if (auto key = SealingKey::from_text(*text)) return key;
    return fail("keychain entry corrupt");
}

Result<SealingKey> read_or_create_key(platform::CredentialStore& store) {
    TW_TRY(const auto existing, read_key(store));
    if (existing) return *existing;
    auto key = SealingKey::generate();
    TW_CHECK(context(store.write(key_entry(), key.text()), "keychain unavailable"));
    return key;
}

/// Earlier releases appended a secret that was stored again, so the last of a name is the newest.
std::vector<SecretEntry> newest_of_each_name(std::vector<SecretEntry> entries) {
    // Views of the names, all taken before any entry moves. A vault without duplicates, as every one written since
    // is, stays as it is.
    std::unordered_set<std::string_view> later;
    later.reserve(entries.size());
    std::vector<bool> newest(entries.size());
    for (std::size_t index = entries.size(); index-- > 0;) {
        newest[index] = later.insert(entries[index].name).second;
    }
    if (later.size() == entries.size()) return entries;
    std::vector<SecretEntry> kept;
    kept.reserve(later.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (newest[index]) kept.push_back(std::move(entries[index]));
    }
    return kept;
}

}  // namespace

std::string time_stamp() {
    return fmt::format("epoch:{}", unix_seconds());
}

SecretSummary summarise(SecretEntry entry) {
    const auto length = utf8::length(entry.value);
    return {std::move(entry.name), std::move(entry.created_at), std::move(entry.last_used_at), length};
}

Vault::Vault(Result<Path> folder, platform::CredentialStore& store)
    : folder_(context(std::move(folder), "no app_data_dir")), store_(store) {}

Result<Path> Vault::file() const {
    TW_TRY(const auto folder, folder_);
    return folder / "secrets.json";
}

Result<Vault::Contents> Vault::open() {
    TW_TRY(auto file, this->file());
    Contents contents(*this, std::move(file));
    TW_CHECK(contents.load());
    return contents;
}

Result<Vault::Summaries> Vault::summaries() {
    TW_TRY(const auto file, this->file());
    // Taken before the file is read, so that a change while it is read shows at the next call.
    TW_TRY(const auto version, context(platform::file_version_if_present(file), "vault read error"));
    if (const std::lock_guard lock(mutex_); listed_ && listed_->version == version) return listed_->summaries;

    TW_TRY(auto contents, open());
    auto entries = std::move(contents).take_entries();
    auto summaries = std::make_shared<std::vector<SecretSummary>>();
    summaries->reserve(entries.size());
    for (auto& entry : entries)
        summaries->push_back(summarise(std::move(entry)));
    listed_ = Listed{version, summaries};
    return summaries;
}

Result<void> Vault::audit(std::string_view name) const {
    TW_TRY(const auto folder, folder_);
    const auto line = fmt::format("{} {}\n", time_stamp(), name);
    return platform::append_file(folder / "secrets.audit.log", line, platform::Access::OwnerOnly);
}

Result<void> Vault::Contents::load() {
    TW_TRY(const auto stored, context(platform::read_if_present(file_), "vault read error"));
    if (!stored || stored->empty()) return {};

    const bool plain = trim_start(*stored).starts_with('[');
    if (plain) {
        // Only a release that never sealed leaves a plain file, and with it no key. Beside a key, a plain file has been
        // put in the sealed one's place, with values of someone else's choosing for every child's environment.
        TW_TRY(const auto key, context(read_key(vault_->store_), "vault encrypt"));
        if (key) {
            return fail(
                "secrets.json is not sealed, although the keychain holds the vault's key, so it was refused and left "
                "as it is. Put the sealed file back, or remove this one to start an empty vault");
        }
    }
    TW_TRY(const auto clear, plain ? Result<std::string>(*stored) : context(unseal(*stored), "vault decrypt"));
    TW_TRY(auto entries, context(json::parse<std::vector<SecretEntry>>(clear), "vault parse error"));
    entries_ = newest_of_each_name(std::move(entries));
    return plain ? save() : Result<void>();
}

Result<std::string> Vault::Contents::unseal(std::string_view text) {
    TW_TRY(const auto envelope, context(json::parse<VaultEnvelope>(text), "secrets.json is damaged"));
    if (envelope.version != kVersion) return fail("secrets.json has the unknown version {}", envelope.version);
    TW_TRY(key_, read_key(vault_->store_));
    if (!key_) return fail("the keychain no longer holds the key of secrets.json");
    if (auto clear = key_->open(envelope.blob)) return clear;
    return fail("secrets.json was altered, or sealed with another key");
}

Result<void> Vault::Contents::save() {
    vault_->listed_.reset();
    // Opening a sealed file yields its key or fails, so a key is only ever made while no sealed file exists.
    if (!key_) {
        TW_TRY(key_, context(read_or_create_key(vault_->store_), "vault encrypt"));
    }
    TW_TRY(const auto blob, context(key_->seal(json::pretty(entries_)), "vault encrypt"));
    const auto text = json::pretty(VaultEnvelope{.blob = blob});
    return context(platform::replace_file(file_, text, platform::Access::OwnerOnly), "vault write error");
}

SecretEntry* Vault::Contents::find(std::string_view name) {
    const auto found = std::ranges::find(entries_, name, &SecretEntry::name);
    return found == entries_.end() ? nullptr : &*found;
}

void Vault::Contents::put(SecretEntry entry) {
    erase(entry.name);
    entries_.push_back(std::move(entry));
}

bool Vault::Contents::erase(std::string_view name) {
    return std::erase_if(entries_, [&](const SecretEntry& entry) { return entry.name == name; }) > 0;
}

}  // namespace tw::secrets

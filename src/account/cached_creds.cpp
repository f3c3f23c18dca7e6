/*
 * Keeps an address and password as two entries of the credential store: a sealing key, and an
 * envelope sealed with it that names its endpoint in clear. Each stash makes a new key, so an
 * envelope belongs to the key written with it and the two are replaced together. Loading compares
 * the endpoint before it unseals anything.
 */
#include "account/cached_creds.h"

#include "base/product.h"
#include "base/record.h"
#include "crypto/sealing_key.h"
#include "platform/log.h"

namespace tw::account {
namespace {

constexpr std::string_view kUnavailable = "keychain unavailable";

struct CredsEnvelope {
    std::string endpoint;
    std::string blob;  ///< The address, a NUL and the password, sealed.

    static constexpr auto kJson = json::record(
        "CredsEnvelope", json::field("endpoint", &CredsEnvelope::endpoint), json::field("blob", &CredsEnvelope::blob));
};

platform::CredentialName key_entry() {
    return {std::string(product::kIdentifier), "cached-creds-key"};
}

platform::CredentialName envelope_entry() {
    return {std::string(product::kIdentifier), "cached-creds"};
}

Result<Credentials> open_envelope(const CredsEnvelope& envelope, const std::string& stored_key) {
    const auto key = crypto::SealingKey::from_text(stored_key);
    if (!key) return fail("keychain entry corrupt");
    const auto clear = key->open(envelope.blob);
    if (!clear) return fail("cached credentials failed to decrypt");
    // The split is at the first NUL, so a password may contain one but an address may not: `a@b`,
    // NUL, `p`, NUL, `q` gives the address `a@b` and keeps the second NUL in the password.
    const auto gap = clear->find('\0');
    if (gap == std::string::npos) return fail("keychain entry corrupt");
    return Credentials{clear->substr(0, gap), clear->substr(gap + 1)};
}

}  // namespace

Result<void> stash_cached_creds(platform::CredentialStore& store,
                                const Credentials& credentials,
                                const std::string& endpoint) {
    const auto key = crypto::SealingKey::generate();
    // The separator is a char on purpose: appended as the string literal "\0" it would add
    // nothing, and the split on loading would fail.
    TW_TRY(const auto blob, key.seal(credentials.email + '\0' + credentials.password));
    TW_CHECK(context(store.write(key_entry(), key.text()), kUnavailable));
    TW_CHECK(context(store.write(envelope_entry(), json::compact(CredsEnvelope{endpoint, blob})), kUnavailable));
    platform::print_error("[tidewell] auto_relogin: stashed cached creds for endpoint={}", endpoint);
    return {};
}

Result<std::optional<Credentials>> load_cached_creds(platform::CredentialStore& store, const std::string& endpoint) {
    TW_TRY(const auto key, context(store.read(key_entry()), kUnavailable));
    TW_TRY(const auto text, context(store.read(envelope_entry()), kUnavailable));
    // One entry without the other counts as nothing cached. That is the state after a clearing
    // that removed the key and then failed on the envelope.
    if (!key || !text) return std::nullopt;

    TW_TRY(const auto envelope, context(json::parse<CredsEnvelope>(*text), "invalid creds envelope"));
    if (envelope.endpoint != endpoint) {
        return fail("cached credentials were issued for {}, not {}", envelope.endpoint, endpoint);
    }
    return open_envelope(envelope, *key);
}

// If the key cannot be removed, the envelope is not tried either, and the cached credentials stay
// as they were.
Result<void> clear_cached_creds(platform::CredentialStore& store) {
    // The key goes first: should the second step fail, what is left cannot be opened.
    TW_CHECK(context(store.remove(key_entry()), kUnavailable));
    TW_CHECK(context(store.remove(envelope_entry()), kUnavailable));
    platform::print_error("[tidewell] auto_relogin: cleared cached creds");
    return {};
}

}  // namespace tw::account

#include "pairing/identity.h"

#include "base/encoding.h"
#include "base/record.h"
#include "base/time.h"
#include "crypto/hash.h"
#include "crypto/key_agreement.h"
#include "crypto/random.h"
#include "platform/files.h"

namespace tw::pairing {
namespace {

using crypto::SecretBytes;

/// A secret key as the file has it: Base64 text, or in the older layout an array of numbers.
struct Base64Key {
    SecretBytes bytes;
};
struct ArrayKey {
    SecretBytes bytes;
};

}  // namespace
}  // namespace tw::pairing

template <>
struct tw::json::Codec<tw::pairing::Base64Key> {
    static void read(Reader& reader, pairing::Base64Key& out) {
        const crypto::SecretBytes text(reader.text());
        auto bytes = base64_decode(text.view());
        if (!bytes) reader.refuse(bytes.error().text);
        out.bytes = crypto::SecretBytes(std::move(*bytes));
    }

    static void write(Writer& writer, const pairing::Base64Key& key) {
        writer.text(crypto::SecretBytes(base64_encode(key.bytes.view())).view());
    }
};

template <>
struct tw::json::Codec<tw::pairing::ArrayKey> {
    static void read(Reader& reader, pairing::ArrayKey& out) {
        std::string bytes;
        bytes.reserve(crypto::kX25519KeySize);
        reader.expect(Reader::Kind::Array, "a sequence");
        reader.elements([&] { bytes.push_back(static_cast<char>(reader.unsigned_integer(8))); });
        out.bytes = crypto::SecretBytes(std::move(bytes));
    }
};

namespace tw::pairing {
namespace {

/// Earlier versions wrote shorter ones, which are replaced.
constexpr std::size_t kShortestFingerprint = 16;

template <class Id, class Key>
struct Layout {
    Id instance_id;
    std::string desktop_pubkey_b64;
    Key desktop_secret_key;
    std::string fingerprint;
    std::uint64_t created_at_unix = 0;

    static constexpr auto kJson = json::record("Identity",
                                               json::field("instance_id", &Layout::instance_id),
                                               json::field("desktop_pubkey_b64", &Layout::desktop_pubkey_b64),
                                               json::field("desktop_secret_key", &Layout::desktop_secret_key),
                                               json::field("fingerprint", &Layout::fingerprint),
                                               json::field("created_at_unix", &Layout::created_at_unix));

    Identity into_identity(const Uuid& id) {
        return {id, desktop_pubkey_b64, std::move(desktop_secret_key.bytes), fingerprint, created_at_unix};
    }
};

using StoredIdentity = Layout<Uuid, Base64Key>;
using LegacyIdentity = Layout<std::string, ArrayKey>;

Result<Identity> save_identity(const Path& file, Identity identity) {
    StoredIdentity stored{identity.instance_id,
                          identity.desktop_pubkey_b64,
                          {std::move(identity.desktop_secret_key)},
                          identity.fingerprint,
                          identity.created_at_unix};
    const SecretBytes text(json::pretty(stored));
    TW_CHECK(platform::replace_file(file, text.view(), platform::Access::OwnerOnly));
    return stored.into_identity(stored.instance_id);
}

/// "inst_" and 16 hexadecimal digits. The same text always gives the same UUID.
std::optional<Uuid> legacy_instance_uuid(std::string_view id) {
    constexpr std::string_view kPrefix = "inst_";
    if (!id.starts_with(kPrefix)) return std::nullopt;
    const auto half = hex_decode(id.substr(kPrefix.size()));
    if (!half || half->size() != 8) return std::nullopt;
    return Uuid::from_bytes(*half + *half, 4);
}

/// Saves `identity` in the current layout and with a full fingerprint. `key_name` is how errors call its public key.
Result<Identity> rewrite(const Path& file, Identity identity, std::string_view key_name) {
    TW_TRY(const auto key,
           context(base64_decode(identity.desktop_pubkey_b64), fmt::format("{}_b64 not base64", key_name)));
    if (key.size() != crypto::kX25519KeySize) return fail("{} must be 32 bytes, got {}", key_name, key.size());
    if (identity.fingerprint.size() < kShortestFingerprint) identity.fingerprint = key_fingerprint(key);
    return save_identity(file, std::move(identity));
}

Result<Identity> read_identity(const Path& file, std::string_view text) {
    auto stored = json::parse<StoredIdentity>(text);
    if (stored) {
        auto identity = stored->into_identity(stored->instance_id);
        if (identity.fingerprint.size() >= kShortestFingerprint) return identity;
        return rewrite(file, std::move(identity), "desktop_pubkey");
    }

    auto legacy = json::parse<LegacyIdentity>(text);
    if (!legacy) return tl::unexpected(stored.error());
    const auto id = legacy_instance_uuid(legacy->instance_id);
    if (!id) {
        return fail(
            "instance_id '{}' is neither a UUID nor a v0.0.3 inst_<16 hex>: {}", legacy->instance_id, stored.error());
    }
    return rewrite(file, legacy->into_identity(*id), "legacy desktop_pubkey");
}

}  // namespace

Path identity_file_in(const Path& app_data_dir) {
    return app_data_dir / "pairing" / "identity.json";
}

Path damaged_copy_of(const Path& file) {
    return Path(file).concat(".bad");
}

std::string key_fingerprint(std::string_view public_key) {
    const auto digits = crypto::sha256_hex(public_key);
    return fmt::format("{}-{}-{}", digits.substr(0, 6), digits.substr(6, 6), digits.substr(12, 6));
}

Identity generate_identity() {
    SecretBytes secret_key(crypto::random_bytes(crypto::kX25519KeySize));
    const auto public_key = crypto::x25519_public_key(secret_key.view());
    return {crypto::random_uuid(),
            base64_encode(public_key),
            std::move(secret_key),
            key_fingerprint(public_key),
            unix_seconds()};
}

Result<Identity> create_identity(const Path& file) {
    return save_identity(file, generate_identity());
}

Result<std::optional<Identity>> load_identity(const Path& file) {
    TW_TRY(auto content, platform::read_if_present(file));
    if (!content) return std::nullopt;
    const SecretBytes text(std::move(*content));
    TW_TRY(auto identity, read_identity(file, text.view()));
    return identity;
}

}  // namespace tw::pairing

/*
 * Derives keys with OpenSSL's key objects, which `Key` and `Derivation` free on each way out. The
 * X25519 exchange and HKDF both set up a derivation context and finish in `derive`. What a peer's
 * key can cause comes back as an empty optional, while a failure on the caller's own side is
 * thrown.
 */
#include "crypto/key_agreement.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include "crypto/openssl.h"

namespace tw::crypto {
namespace {

using Key = Owned<EVP_PKEY, EVP_PKEY_free>;
using Derivation = Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;

// Throws when `bytes` is not 32 bytes long, so callers must check the length of a stored key
// first.
Key load_private_key(std::string_view bytes) {
    Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytes_of(bytes), bytes.size()));
    require(key != nullptr, "X25519 private key");
    return key;
}

// `size` is the room in the buffer on the way in, and OpenSSL overwrites it with the length
// written. Failure is left to the caller to judge: one returns it, the other throws.
std::optional<SecretBytes> derive(const Derivation& derivation, std::size_t size) {
    std::string bytes(size, '\0');
    if (EVP_PKEY_derive(derivation.get(), buffer_of(bytes), &size) != 1) return std::nullopt;
    return SecretBytes(std::move(bytes));
}

int length_of(std::string_view bytes) {
    return static_cast<int>(bytes.size());
}

}  // namespace

std::string x25519_public_key(std::string_view private_key) {
    std::string key(kX25519KeySize, '\0');
    auto size = key.size();
    require(EVP_PKEY_get_raw_public_key(load_private_key(private_key).get(), buffer_of(key), &size) == 1,
            "X25519 public key");
    return key;
}

std::optional<SecretBytes> x25519_shared_secret(std::string_view private_key, std::string_view peer_public_key) {
    const auto own = load_private_key(private_key);
    const Key peer(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytes_of(peer_public_key), peer_public_key.size()));
    const Derivation agreement(EVP_PKEY_CTX_new(own.get(), nullptr));
    require(agreement && EVP_PKEY_derive_init(agreement.get()) == 1, "X25519");
    // The peer's key is tested here and not by `require`, since it comes from the other side and
    // may have the wrong length.
    if (!peer || EVP_PKEY_derive_set_peer(agreement.get(), peer.get()) != 1) return std::nullopt;
    // OpenSSL itself refuses an all-zero result.
    return derive(agreement, kX25519KeySize);
}

SecretBytes hkdf_sha256(std::string_view key_material, std::string_view salt, std::string_view info, std::size_t size) {
    const Derivation hkdf(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    require(hkdf && EVP_PKEY_derive_init(hkdf.get()) == 1 && EVP_PKEY_CTX_set_hkdf_md(hkdf.get(), EVP_sha256()) == 1 &&
                EVP_PKEY_CTX_set1_hkdf_key(hkdf.get(), bytes_of(key_material), length_of(key_material)) == 1 &&
                EVP_PKEY_CTX_set1_hkdf_salt(hkdf.get(), bytes_of(salt), length_of(salt)) == 1 &&
                EVP_PKEY_CTX_add1_hkdf_info(hkdf.get(), bytes_of(info), length_of(info)) == 1,
            "HKDF parameters");
    auto key = derive(hkdf, size);
    // HKDF yields at most 255 blocks of 32 bytes with SHA-256, so a `size` above 8160 ends here
    // with an exception.
    require(key.has_value(), "HKDF");
    return std::move(*key);
}

}  // namespace tw::crypto

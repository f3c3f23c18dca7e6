/*
 * Seals a session secret for one phone and returns the two base64 texts that the phone needs to
 * open it. Each call makes a new key pair and a new nonce, so sealing the same secret twice gives
 * different texts.
 */
#include "pairing/sealing.h"

#include "base/encoding.h"
#include "crypto/aes_gcm.h"
#include "crypto/key_agreement.h"
#include "crypto/random.h"

namespace tw::pairing {

Result<SealedSecret> pairing_seal_secret(std::string_view phone_public_key,
                                         std::string_view salt,
                                         std::string_view session_secret) {
    // The key is expected as raw bytes; a caller that has it in base64 must decode it first.
    if (phone_public_key.size() != crypto::kX25519KeySize) return fail("phone public key must be 32 bytes");

    const crypto::SecretBytes ephemeral_key(crypto::random_bytes(crypto::kX25519KeySize));
    const auto shared = crypto::x25519_shared_secret(ephemeral_key.view(), phone_public_key);
    // Anyone could open a box that was sealed under it.
    if (!shared) return fail("phone public key gives an all-zero shared secret");

    const auto key = crypto::hkdf_sha256(shared->view(), salt, kKeyLabel, crypto::kAesKeySize);
    const auto nonce = crypto::random_bytes(crypto::kAesNonceSize);
    const auto sealed = crypto::aes_gcm_seal(key.view(), nonce, session_secret);
    if (!sealed) return fail("AES-GCM encryption failed");
    // The phone needs the public half to derive the same key. The nonce goes in front because its
    // fixed length lets the phone split it off.
    return SealedSecret{base64_encode(crypto::x25519_public_key(ephemeral_key.view())), base64_encode(nonce + *sealed)};
}

}  // namespace tw::pairing

/*
 * Wraps AES-GCM in a key that travels as base64 text. `seal` puts a new nonce in front of the
 * sealed bytes, and `open` takes it from there, so callers handle no nonce.
 */
#include "crypto/sealing_key.h"

#include "base/encoding.h"
#include "crypto/aes_gcm.h"
#include "crypto/random.h"

namespace tw::crypto {

SealingKey SealingKey::generate() {
    return SealingKey(random_bytes(kAesKeySize));
}

std::optional<SealingKey> SealingKey::from_text(std::string_view text) {
    auto bytes = base64_decode(text);
    if (!bytes || bytes->size() != kAesKeySize) return std::nullopt;
    return SealingKey(std::move(*bytes));
}

std::string SealingKey::text() const {
    return base64_encode(bytes_);
}

Result<std::string> SealingKey::seal(std::string_view plain) const {
    const auto nonce = random_bytes(kAesNonceSize);
    TW_TRY(const auto sealed, aes_gcm_seal(bytes_, nonce, plain));
    // Five bytes of text become 12 of nonce, 5 of cipher text and 16 of tag: 33 bytes, or 44
    // base64 characters.
    return base64_encode(nonce + sealed);
}

Result<std::string> SealingKey::open(std::string_view blob) const {
    TW_TRY(const auto decoded, base64_decode(blob));
    // Guards the split below; a missing or cut tag is found by `aes_gcm_open`.
    if (decoded.size() < kAesNonceSize) return fail("the sealed data is too short");
    const std::string_view bytes = decoded;
    return aes_gcm_open(bytes_, bytes.substr(0, kAesNonceSize), bytes.substr(kAesNonceSize));
}

}  // namespace tw::crypto

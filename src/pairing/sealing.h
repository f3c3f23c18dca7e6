#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace tw::pairing {

/// HKDF's info. The phone must use the same.
inline constexpr std::string_view kKeyLabel = "tidewell-pairing-v01";

struct SealedSecret {
    std::string ephemeral_pub_b64;
    std::string encrypted_secret_b64;  ///< The nonce, the cipher text and the tag.
};

/// Seals `session_secret` so that only the holder of the phone's private key can open it: X25519 with a key that is
/// used once, HKDF-SHA256 with `salt`, then AES-256-GCM.
Result<SealedSecret> pairing_seal_secret(std::string_view phone_public_key,
                                         std::string_view salt,
                                         std::string_view session_secret);

}  // namespace tw::pairing

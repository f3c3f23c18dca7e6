#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/secret_bytes.h"

/// Agreeing on a key: X25519 (RFC 7748) and HKDF (RFC 5869).
namespace tw::crypto {

inline constexpr std::size_t kX25519KeySize = 32;

/// Any `kX25519KeySize` bytes are a private key.
std::string x25519_public_key(std::string_view private_key);

/// Empty when `peer_public_key` has the wrong size, or is one of the few that give an all-zero secret.
std::optional<SecretBytes> x25519_shared_secret(std::string_view private_key, std::string_view peer_public_key);

SecretBytes hkdf_sha256(std::string_view key_material, std::string_view salt, std::string_view info, std::size_t size);

}  // namespace tw::crypto

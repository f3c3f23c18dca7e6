#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

/// Sealing with AES-256-GCM.
namespace tw::crypto {

inline constexpr std::size_t kAesKeySize = 32;
inline constexpr std::size_t kAesNonceSize = 12;
inline constexpr std::size_t kAesTagSize = 16;

/// The cipher text followed by its tag. A nonce must never be used twice with one key.
Result<std::string> aes_gcm_seal(std::string_view key,
                                 std::string_view nonce,
                                 std::string_view plain,
                                 std::string_view associated = {});

/// Fails, and reveals nothing, when any of the four differs from what was sealed.
Result<std::string> aes_gcm_open(std::string_view key,
                                 std::string_view nonce,
                                 std::string_view sealed,
                                 std::string_view associated = {});

}  // namespace tw::crypto

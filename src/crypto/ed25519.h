#pragma once

#include <string_view>

namespace tw::crypto {

/// Whether `signature` is that of `message` by the owner of `public_key`. Key and signature are raw bytes.
bool ed25519_verify(std::string_view public_key, std::string_view message, std::string_view signature);

}  // namespace tw::crypto

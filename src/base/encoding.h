#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

/// Text forms of byte strings. Bytes, like text, are held in `std::string`.
namespace tw {

/// Lower-case digits.
std::string hex_encode(std::string_view bytes);
std::optional<std::string> hex_decode(std::string_view text);

/// The standard alphabet, padded.
std::string base64_encode(std::string_view bytes);
Result<std::string> base64_decode(std::string_view text);

/// The URL-safe alphabet, padded or not.
Result<std::string> base64url_decode(std::string_view text);

/// Safe as one path segment or query value: every byte but letters, digits and "-._~" becomes %XX.
std::string percent_encode(std::string_view text);

}  // namespace tw

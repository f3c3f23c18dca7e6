#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace tw::updater {

/// Checks `content` against a signature in the minisign format, and returns the signature's trusted comment, which is
/// then known to be the signer's too. `public_key` and `signature` are the Base64 of their whole files.
Result<std::string> verify_minisign(std::string_view public_key, std::string_view signature, std::string_view content);

}  // namespace tw::updater

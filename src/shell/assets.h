#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tw::shell {

/// One file of the built web UI.
struct Asset {
    std::string_view key;            ///< Its path inside the web UI, with a leading slash.
    std::string_view compressed;     ///< One Brotli stream.
    std::size_t size = 0;            ///< Of the file itself.
    std::string_view script_hashes;  ///< Of a document: the hash sources of the scripts that it may run.
};

struct AssetResponse {
    std::string_view content_type;
    std::string body;
    std::string content_security_policy;  ///< Empty unless the body is a document.
};

/// Answers a request for `path`. A path that names no asset is tried as `path.html` and as `path/index.html`, and
/// then gets the page document. A document comes with `policy`, its script hashes added to `script-src`.
Result<AssetResponse> serve_asset(std::span<const Asset> assets, std::string_view path, std::string_view policy);

}  // namespace tw::shell

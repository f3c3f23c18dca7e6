/*
 * Answers a request for a path of the web UI with a decompressed asset and its content type. An
 * HTML document also gets a content security policy, extended by the hashes of its scripts. A
 * damaged asset gives an error, never a partial body.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace tw::shell {
namespace {

constexpr std::string_view kDocumentType = "text/html";

struct ContentType {
    std::string_view extension;
    std::string_view type;
};

constexpr std::array kContentTypes{
    ContentType{".html", kDocumentType},
    ContentType{".js", "text/javascript"},
    ContentType{".css", "text/css"},
    ContentType{".svg", "image/svg+xml"},
    ContentType{".png", "image/png"},
};

std::string_view content_type_of(std::string_view key) {
    for (const auto& [extension, type] : kContentTypes) {
        if (key.ends_with(extension)) return type;
    }
    return "application/octet-stream";
}

// Tries the path itself, then as a page, then as a folder: `/settings/` looks for `/settings`,
// `/settings.html` and `/settings/index.html`. The last resort is `/index.html`, so null means
// that the assets lack even that.
const Asset* find_asset(std::span<const Asset> assets, std::string_view path) {
    if (path.ends_with('/')) path.remove_suffix(1);
    const std::string stem(path);
    for (const std::string& key : {stem, stem + ".html", stem + "/index.html", std::string("/index.html")}) {
        if (const auto found = std::ranges::find(assets, key, &Asset::key); found != assets.end()) return &*found;
    }
    return nullptr;
}

Result<std::string> decompress(const Asset& asset) {
    std::string body(asset.size, '\0');
    std::size_t size = body.size();
    const auto outcome = BrotliDecoderDecompress(asset.compressed.size(),
                                                 reinterpret_cast<const std::uint8_t*>(asset.compressed.data()),
                                                 &size,
                                                 reinterpret_cast<std::uint8_t*>(body.data()));
    // `size` went in as the room available and comes back as the bytes written, so output shorter
    // than the recorded size is refused too.
    if (outcome != BROTLI_DECODER_RESULT_SUCCESS || size != body.size()) return fail("asset {} is damaged", asset.key);
    return body;
}

std::string with_script_hashes(std::string_view policy, std::string_view hashes) {
    std::string extended(policy);
    const auto directive = policy.find("script-src ");
    if (directive == std::string_view::npos || hashes.empty()) return extended;
    // `script-src 'self'; img-src *` gets the hashes before the semicolon. When the directive is
    // the last one, find() gives npos, which min() turns into the end of the policy.
    return extended.insert(std::min(policy.find(';', directive), policy.size()), fmt::format(" {}", hashes));
}

}  // namespace

Result<AssetResponse> serve_asset(std::span<const Asset> assets, std::string_view path, std::string_view policy) {
    const Asset* asset = find_asset(assets, path);
    if (asset == nullptr) return fail("the web UI has no page document");

    AssetResponse response;
    // Taken from the key, since a path such as `/settings` has no extension.
    response.content_type = content_type_of(asset->key);
    TW_TRY(response.body, decompress(*asset));
    if (response.content_type == kDocumentType) {
        response.content_security_policy = with_script_hashes(policy, asset->script_hashes);
    }
    return response;
}

}  // namespace tw::shell

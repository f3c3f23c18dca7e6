#pragma once

#include <string_view>

#include "base/json_reader.h"
#include "base/product.h"
#include "base/result.h"
#include "shell/assets.h"

namespace tw::shell::chromium {

/// The web UI's origin on this backend. Nothing listens there: the window answers its requests itself.
inline constexpr std::string_view kWebUiOrigin = product::kBrowserWebUiOrigin;

/// The parameters of `Fetch.fulfillRequest`, but the request's id, that answer a request for `url` from `assets`.
/// Only addresses of the web UI's origin are answered.
Result<json::Value> answer_asset_request(std::span<const Asset> assets, std::string_view url, std::string_view policy);

/// The same for a document of the page's own that takes the place of one that failed to load.
json::Value answer_with_page(std::string_view html);

}  // namespace tw::shell::chromium

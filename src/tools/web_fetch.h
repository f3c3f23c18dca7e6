#pragma once

#include "net/http_client.h"
#include "tools/fetch_guard.h"
#include "tools/params.h"

namespace tw::tools {

/// `url`, `max_bytes`, `timeout_ms`: the status, two headers and the text of a page. A private address is refused
/// unless `TW_WEB_FETCH_ALLOW_PRIVATE` is "1" or "true".
Reply tw_web_fetch(const Params& params);

/// A request that can reach `target.address` and nothing else: it follows no redirect and uses no proxy.
net::HttpRequest pinned_request(const FetchTarget& target, Duration timeout);

}  // namespace tw::tools

#pragma once

#include <curl/curl.h>

#include "base/result.h"

namespace tw::net {

// clang-format off
#define TW_CURL_FUNCTIONS(X)                                                                                  \
    X(global_init) X(slist_append) X(slist_free_all)                                                          \
    X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(easy_strerror)                              \
    X(multi_init) X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle) X(multi_perform) X(multi_poll)  \
    X(multi_wakeup) X(multi_info_read)
// clang-format on

/// The libcurl functions that the client calls. They are reached through this table because loading the library takes
/// five times as long as a whole tool call, so on Linux it is loaded at the first request and not at start.
struct CurlApi {
#define TW_DECLARE(name) decltype(&curl_##name) name = nullptr;
    TW_CURL_FUNCTIONS(TW_DECLARE)
#undef TW_DECLARE
};

Result<CurlApi> load_curl();

}  // namespace tw::net

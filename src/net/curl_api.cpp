#include "net/curl_api.h"

#include "platform/shared_library.h"

namespace tw::net {

Result<CurlApi> load_curl() {
    CurlApi api;
#define TW_BIND(name) TW_CHECK(TW_BIND_FUNCTION(api, "libcurl.so.4", curl_, name));
    TW_CURL_FUNCTIONS(TW_BIND)
#undef TW_BIND
    return api;
}

}  // namespace tw::net

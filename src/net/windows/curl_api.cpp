#include "net/curl_api.h"

namespace tw::net {

Result<CurlApi> load_curl() {
    CurlApi api;
#define TW_BIND(name) api.name = &curl_##name;
    TW_CURL_FUNCTIONS(TW_BIND)
#undef TW_BIND
    return api;
}

}  // namespace tw::net

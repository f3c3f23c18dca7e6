#include "net/curl_api.h"

#include "platform/shared_library.h"

namespace tw::net {
namespace {

template <class Function>
Result<void> bind(Function& function, const char* symbol) {
    TW_TRY(void* address, platform::load_symbol("libcurl.so.4", symbol));
    function = reinterpret_cast<Function>(address);
    return {};
}

}  // namespace

Result<CurlApi> load_curl() {
    CurlApi api;
#define TW_BIND(name) TW_CHECK(bind(api.name, "curl_" #name));
    TW_CURL_FUNCTIONS(TW_BIND)
#undef TW_BIND
    return api;
}

}  // namespace tw::net

#pragma once

#include "net/http_client.h"

namespace tw::net {

struct Exchange {
    HttpResponse response;
    std::optional<std::string> redirect;  ///< The absolute address that the response points to.
};

/// One request and its response, through libcurl. An error's `text` is left for the caller to word.
Result<Exchange, HttpError> transfer(const HttpRequest& request);

}  // namespace tw::net

#pragma once

#include <stop_token>
#include <string>

#include "base/record.h"
#include "cloud/client.h"

namespace tw::account {

inline constexpr Duration kQueryTimeout = std::chrono::seconds(10);

/// The answer to a GET of `path`. An error begins "<path>: " or "parse <path>: ".
template <class Answer>
Result<Answer> query(const cloud::Client& client,
                     const std::string& path,
                     Duration timeout = kQueryTimeout,
                     std::stop_token stop = {}) {
    TW_TRY(const auto response,
           context(client.fetch({.path = path, .timeout = timeout, .stop = std::move(stop)}), path));
    return context(json::parse<Answer>(response.body), "parse " + path);
}

}  // namespace tw::account

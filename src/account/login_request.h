#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "account/cached_creds.h"
#include "base/record.h"

/// The exchange of an e-mail address and a password for a session key.
namespace tw::account {

struct NimbraLoginInfo {
    std::string token;
    std::string email;
    std::string tier;  ///< As the service spelt it.
    std::string endpoint;

    static constexpr auto kJson = json::record("NimbraLoginInfo",
                                               json::field("token", &NimbraLoginInfo::token),
                                               json::field("email", &NimbraLoginInfo::email),
                                               json::field("tier", &NimbraLoginInfo::tier),
                                               json::field("endpoint", &NimbraLoginInfo::endpoint));
};

/// The service root that passwords are sent to: `NIMBRA_API_URL`, else the built-in one. No file has a say in it.
std::string sign_in_endpoint();

/// The body of a successful answer.
Result<std::string> post_login(const std::string& endpoint, const Credentials& credentials, std::stop_token stop = {});

/// Fails when `body` is not JSON; empty when it holds no token. `sent_email` serves when it names no address.
Result<std::optional<NimbraLoginInfo>> read_login_answer(const std::string& body,
                                                         const std::string& sent_email,
                                                         const std::string& endpoint);

}  // namespace tw::account

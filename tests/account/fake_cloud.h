#pragma once

#include "cloud/endpoint.h"
#include "platform/environment.h"
#include "support/fake_server.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::account {

inline const std::string kAccountQuery = "GET /v1/auth/me";
inline const std::string kQuotaQuery = "GET /v1/usage/quota";

/// An empty home whose cloud is `server`.
class CloudTest : public testing::Test {
protected:
    CloudTest() {
        platform::set_env("NIMBRA_BASE", server.url() + "/v1/");
        platform::set_env("NIMBRA_API_URL", " " + server.url() + "/v1/ ");
    }

    static void hold_key() { platform::set_env(cloud::kKeyVariable, "the-key"); }

    void report_tier(std::string_view tier) { server.on(kAccountQuery, 200, fmt::format(R"({{"tier":"{}"}})", tier)); }

    test::TempHome home;
    test::FakeServer server;
};

}  // namespace tw::account

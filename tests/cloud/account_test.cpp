#include "cloud/account.h"

#include "base/encoding.h"
#include "support/results.h"

namespace tw::cloud {
namespace {

TEST(Account, TheUserIsTheTokensFirstUsableClaim) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"sub":"","user_id":"u","uid":"x"})", "u"},
        {R"({"sub":-3,"uid":"x"})", "-3"},
        {R"({"sub":1.5,"user_id":9223372036854775808})", ""},
        {"not JSON", ""},
    };
    for (const auto& [claims, user] : cases) {
        EXPECT_EQ(user_id_from_jwt("h." + base64_encode(claims) + ".s"), user) << claims;
    }
    EXPECT_EQ(user_id_from_jwt("h.eyJzdWIiOjEyfR"), "12") << "with spare bits set";
    EXPECT_EQ(user_id_from_jwt("eyJzdWIiOjEyfQ"), "");
}

}  // namespace
}  // namespace tw::cloud

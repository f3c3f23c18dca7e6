/*
 * Runs `Billing` against a scripted server and records the addresses it would open instead of
 * launching a browser. The tests look at both ends: what the server was sent, and what reached
 * `opened`. A refusal has to show as an error text and also as nothing opened.
 */
#include "account/billing.h"

#include "account/fake_cloud.h"
#include "base/build_info.h"
#include "base/text.h"

namespace tw::account {
namespace {

using test::error_of;
using test::must;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

const std::string kCheckout = "POST /v1/billing/checkout";
// Taken from the build's product settings, so the expected texts follow the configured site.
const std::string kSite(product::kSiteRoot);

class BillingTest : public CloudTest {
protected:
    // Filled by the opener below, which copies each address because a view need not outlive the
    // call, and which always reports success.
    std::vector<std::string> opened;
    Billing billing{[this](std::string_view address) {
        opened.emplace_back(address);
        return Result<void>();
    }};
};

TEST_F(BillingTest, PlansArePassedOnAndTheKeyIsNotSentForThem) {
    // The key is held on purpose: without one, a missing Authorization header would prove nothing.
    hold_key();
    server.on("GET /v1/billing/plans", 200, R"([{"code":"pro","new":1.5}])");
    // The member "new" and the fraction come back unchanged, so plans are passed on as JSON and
    // not squeezed through a fixed record.
    EXPECT_EQ(json::compact(must(Billing::list_plans())), R"([{"code":"pro","new":1.5}])");
    EXPECT_EQ(net::find_header(server.requests().at(0).headers, "Authorization"), std::nullopt);
}

TEST_F(BillingTest, CheckoutNeedsAKeyAndEncodesThePlanInTheReturnAddress) {
    server.on(kCheckout, 200, R"({"url":"https://buy.stripe.com/x?a=1&b=2"})");
    EXPECT_EQ(error_of(billing.open_checkout_url("pro")), "not logged in");
    hold_key();
    must(billing.open_checkout_url("a b&c"));

    // One request in all: the attempt without a key was refused before anything was sent.
    ASSERT_EQ(server.requests().size(), 1);
    // The plan stays "a b&c" as a JSON string but becomes "a%20b%26c" in the return address, where
    // a bare & would start another parameter. The body is compared as text, so the order of its
    // keys counts.
    EXPECT_EQ(server.requests()[0].body,
              R"({"cancel_url":")" + kSite + R"(/pricing?canceled=1","plan_code":"a b&c",)" + R"("success_url":")" +
                  kSite + R"(/welcome?plan=a%20b%26c"})");
    EXPECT_THAT(opened, ElementsAre("https://buy.stripe.com/x?a=1&b=2"));
}

TEST_F(BillingTest, CheckoutOpensNothingButThePaymentProvider) {
    hold_key();
    // After two malformed answers come a longer host that merely begins with Stripe's, an address
    // where Stripe's name is only the user part before the @, and one with a leading space, which
    // is not trimmed here.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<html>", "parse checkout response: "},
        {R"({"url":5})", "checkout response missing `url` field"},
        {R"({"url":"https://checkout.stripe.com.evil.example/"})", "checkout URL host not in Stripe allow-list: "},
        {R"({"url":"https://checkout.stripe.com@evil.example/"})", "checkout URL host not in Stripe allow-list: "},
        {R"({"url":" https://checkout.stripe.com/"})", "checkout URL host not in Stripe allow-list: "},
    };
    for (const auto& [answer, error] : cases) {
        server.on(kCheckout, 200, answer);
        EXPECT_THAT(error_of(billing.open_checkout_url("pro")), StartsWith(error));
    }
    EXPECT_THAT(opened, IsEmpty());
}

TEST_F(BillingTest, RegistrationOpensOnlyTheMakersWholeHost) {
    // The bare host, to which the cases below add a scheme, prefix or suffix.
    const auto host = replace_all(kSite, "https://", "");
    // The scheme must match exactly, capitals included, unlike the host further down.
    for (const auto& address : {"http://" + host, "HTTPS://" + host}) {
        EXPECT_EQ(error_of(billing.open_register_url(address)), "open_register_url requires https:// — got " + address);
    }
    // A port, a query straight after the host, a longer name, a user part and a subdomain are each
    // refused.
    for (const auto& other :
         {host + ":8443/", host + "?x", host + ".evil.example/", host + "@evil.example", "a." + host}) {
        EXPECT_THAT(error_of(billing.open_register_url("https://" + other)), HasSubstr("host not in allow-list"));
    }
    const auto shouted = "https://WWW." + ascii_upper(host) + "/signup";
    must(billing.open_register_url(" " + shouted + "\n"));
    EXPECT_THAT(opened, ElementsAre(shouted));
}

}  // namespace
}  // namespace tw::account

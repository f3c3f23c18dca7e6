/*
 * Fetches the plan list without a sign-in, and sends the user's browser to payment or registration
 * pages once the host has passed a test. A payment address comes from the service, which must
 * first be asked with a signed-in client, and it is compared with fixed prefixes. A registration
 * address comes from the caller and is compared with the maker's own host. Both paths end in
 * `open_in_browser`, which tests nothing itself, so whatever calls it must have checked the
 * address before.
 */
#include "account/billing.h"

#include <algorithm>
#include <array>

#include "account/query.h"
#include "base/build_info.h"
#include "base/encoding.h"
#include "base/text.h"
#include "platform/log.h"

namespace tw::account {
namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::chrono::seconds kCheckoutTimeout{15};

// The final slash makes each a whole host.
constexpr std::array<std::string_view, 2> kPaymentPrefixes = {"https://checkout.stripe.com/",
                                                              "https://buy.stripe.com/"};

/// With any port, user or query that precedes the path, so that those never pass for a known host.
std::string_view authority_of(std::string_view https_address) {
    // The scheme's eight characters are dropped unseen, so the caller must know that they are
    // there. After them, `host:8080/x` gives `host:8080`; with no slash, `find` gives npos and the
    // whole rest is taken.
    const auto rest = https_address.substr(kHttps.size());
    return rest.substr(0, rest.find('/'));
}

bool is_makers_site(std::string_view https_address) {
    // Host names ignore case, so both sides are lowered. The comparison is for equality, since a
    // test of the ending would also accept a longer name that merely ends in the site's.
    const auto host = ascii_lower(authority_of(https_address));
    const auto site = ascii_lower(authority_of(product::kSiteRoot));
    return host == site || host == "www." + site;
}

Result<std::string> request_checkout_page(const std::string& plan_code) {
    TW_TRY(const auto client, cloud::signed_in_client());
    // The plan code is encoded only where it becomes part of a query: an `&` in it would otherwise
    // start a new parameter of the success page.
    const json::Value body = {
        {"cancel_url", fmt::format("{}/pricing?canceled=1", product::kSiteRoot)},
        {"plan_code", plan_code},
        {"success_url", fmt::format("{}/welcome?plan={}", product::kSiteRoot, percent_encode(plan_code))},
    };
    const cloud::Request request{
        .method = "POST", .path = "/v1/billing/checkout", .body = json::compact(body), .timeout = kCheckoutTimeout};
    TW_TRY(const auto response, context(client.fetch(request), "/v1/billing/checkout POST"));
    TW_TRY(const auto answer, context(json::parse_json_value(response.body), "parse checkout response"));
    if (auto address = json::text_at(answer, {"url"})) return std::move(*address);
    return fail("checkout response missing `url` field");
}

}  // namespace

Result<json::Value> Billing::list_plans() {
    return query<json::Value>(cloud::anonymous_client(), "/v1/billing/plans");
}

Result<void> Billing::open_checkout_url(const std::string& plan_code) const {
    TW_TRY(const auto address, request_checkout_page(plan_code));
    if (std::ranges::none_of(kPaymentPrefixes, [&](auto prefix) { return address.starts_with(prefix); })) {
        return fail("checkout URL host not in Stripe allow-list: {}", address);
    }
    platform::print_error("[tidewell] tw_open_checkout_url: opening {} for plan={}", address, plan_code);
    return open_in_browser(address);
}

Result<void> Billing::open_register_url(const std::string& address) const {
    const auto trimmed = trim(address);
    // This test must precede the host test, which cuts off the scheme without looking at it.
    if (!trimmed.starts_with(kHttps)) return fail("open_register_url requires https:// — got {}", trimmed);
    if (!is_makers_site(trimmed)) return fail("open_register_url host not in allow-list: {}", trimmed);
    platform::print_error("[tidewell] open_register_url: opening {}", trimmed);
    return open_in_browser(trimmed);
}

Result<void> Billing::open_in_browser(std::string_view address) const {
    return context(open_(address), "could not open the browser");
}

}  // namespace tw::account

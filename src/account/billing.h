#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "platform/opener.h"

/// The plans, and the web pages on which a user registers and pays. Only known hosts are ever opened, so that neither
/// a page nor the service can send the user's browser elsewhere.
namespace tw::account {

class Billing {
public:
    using Opener = std::function<Result<void>(std::string_view address)>;

    explicit Billing(Opener open) : open_(std::move(open)) {}

    /// As the service gives them. Needs no sign-in.
    static Result<json::Value> list_plans();

    /// Opens the payment provider's page for one plan.
    Result<void> open_checkout_url(const std::string& plan_code) const;

    /// Opens an https page of the maker's site.
    Result<void> open_register_url(const std::string& address) const;

private:
    Result<void> open_in_browser(std::string_view address) const;

    Opener open_;
};

}  // namespace tw::account

#pragma once

#include <string>
#include <string_view>

namespace tw::shell {

/// The reason that the failure page gives when the process that draws the page has ended.
inline constexpr std::string_view kPageProcessEnded = "The process that drew the page has ended unexpectedly.";

/// The reason that the failure page gives for an address outside the web that a page led to.
inline constexpr std::string_view kNotOfTheWeb = "A page led here, and Tidewell shows only addresses of the web.";

/// The reason that the failure page gives, beside the address that led there, for a redirect to an address outside the
/// web that the engine refused without saying where it led.
inline constexpr std::string_view kLedOutsideTheWeb =
    "This address led outside the web, and Tidewell shows only addresses of the web.";

/// Shown in place of a page that could not be loaded. The browser's own error page would leave the user stranded: it
/// has no rights, so not even the pill works there. `back` is the dashboard's address. The page says what it is, so
/// that the chat page's controls stay off it when it stands under the chat's address.
std::string load_failed_page(std::string_view url, std::string_view reason, std::string_view back);

}  // namespace tw::shell

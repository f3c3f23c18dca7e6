#pragma once

#include <string>
#include <string_view>

namespace tw::shell {

/// The reason that the failure page gives when the process that draws the page has ended.
inline constexpr std::string_view kPageProcessEnded = "The process that drew the page has ended unexpectedly.";

/// The reason that the failure page gives for an address outside the web that a page led to.
inline constexpr std::string_view kNotOfTheWeb = "A page led here, and Tidewell shows only addresses of the web.";

/// Shown in place of a page that could not be loaded. The browser's own error page would leave the user stranded: it
/// has no rights, so not even the pill works there. `back` is the dashboard's address.
std::string load_failed_page(std::string_view url, std::string_view reason, std::string_view back);

}  // namespace tw::shell

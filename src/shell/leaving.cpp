#include "shell/leaving.h"

namespace tw::shell {
namespace {

/// scheme://host[:port] of an address that Tidewell itself made, such as the start address.
std::string_view origin_of(std::string_view url) {
    const auto authority = url.find("://");
    if (authority == std::string_view::npos) return {};
    return url.substr(0, url.find('/', authority + 3));
}

}  // namespace

bool follows(const WindowOptions& options, const Navigation& navigation) {
    if (navigation.to.starts_with("file:")) return false;
    if (!navigation.asked_by_page || !options.on_navigation) return true;
    return options.on_navigation(navigation.from, navigation.to);
}

void open_new_window(const WindowOptions& options, const std::string& url, bool user_gesture) {
    if (user_gesture && options.on_new_window) options.on_new_window(url);
}

bool may_download(const WindowOptions& options, std::string_view page) {
    const auto web_ui = origin_of(options.start_url);
    return !web_ui.empty() && page.starts_with(web_ui) && page.substr(web_ui.size()).starts_with('/');
}

}  // namespace tw::shell

// What leaves the window: the browser's side of the rules in `shell/leaving.h`.

#include "shell/chromium/browser_window.h"
#include "shell/leaving.h"

namespace tw::shell::chromium {

void BrowserWindow::on_window_open(const json::Value& params) {
    open_new_window(options_, params.value("url", ""), params.value("userGesture", false));
}

void BrowserWindow::close_new_window(const std::string& target) {
    // Its address went to `open_new_window` already, through `Page.windowOpen`.
    connection_->send("Target.closeTarget", {{"targetId", target}});
}

void BrowserWindow::on_requested_navigation(const json::Value& params) {
    if (params.value("frameId", "") == target_) asked_by_page_ = without_fragment(params.value("url", ""));
}

bool BrowserWindow::follows_document(const json::Value& paused, const std::string& id, const std::string& url) {
    // Only what the page itself asks for, not Tidewell's own navigations, is asked about; and every redirect, from
    // the address that redirected.
    const auto redirected_from = paused.value("redirectedRequestId", "");
    Navigation navigation{.from = current_url().value_or(""), .to = url};
    if (!redirected_from.empty()) {
        navigation.asked_by_page = true;
        if (redirected_from == last_document_.id) navigation.from = last_document_.url;
    } else {
        navigation.asked_by_page = std::exchange(asked_by_page_, {}) == url;
    }
    last_document_ = {id, url};
    return follows(options_, navigation);
}

}  // namespace tw::shell::chromium

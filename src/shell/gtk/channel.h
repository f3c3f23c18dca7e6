#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/gtk/handles.h"
#include "shell/gtk/mailbox.h"
#include "shell/window.h"

namespace tw::shell::gtk {

/// Calls from the page and events to it; the other end is `ui/src/bridge/relay.ts`.
///
/// WebKit does not say which frame sent a message, and the view's address misleads twice: a frame's calls arrive
/// under the top page's address, and those of a page being left under the next page's. So the message handler exists
/// only in an isolated script world, where a relay in the top frame stamps each call with its document's origin.
class Channel {
public:
    /// Injects the scripts into every document that `view` loads from now on.
    Channel(WebKitWebView* view, std::function<void(PageCall)> on_call);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    /// On the window's thread. The document itself compares its origin, so a navigation cannot slip in between.
    void emit(const std::string& event, const std::string& payload_json, const std::vector<std::string>& origins);

private:
    using PendingCall = Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

    gboolean on_message(JSCValue* message, WebKitScriptMessageReply* reply);
    void answer(std::uint64_t number, Reply reply);

    WebKitWebView* view_;
    Owned<WebKitUserContentManager> content_;
    std::function<void(PageCall)> on_call_;
    std::unordered_map<std::uint64_t, PendingCall> pending_;  ///< Kept here: WebKit's objects stay on this thread.
    std::uint64_t calls_ = 0;
    Mailbox mailbox_;
};

}  // namespace tw::shell::gtk

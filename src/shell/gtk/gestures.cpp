/*
 * Reports user input from any frame by way of an injected script: the script posts a message, the
 * view's content manager raises a signal for it, and that signal runs the stored callback.
 */
#include "shell/gtk/gestures.h"

#include <utility>

#include "shell/leaving.h"

namespace tw::shell::gtk {
namespace {

// Handler and script must name the same world, or the script finds no handler to post to.
constexpr const char* kRelayWorld = "tidewell-relay";
// Also spelled out in the signal's detail and in the script's text below, so all three must change
// together.
constexpr const char* kHandler = "tidewellGesture";

}  // namespace

Gestures::Gestures(WebKitWebView* view, std::function<void()> on_gesture)
    : content_(g_object_ref(webkit_web_view_get_user_content_manager(view))), on_gesture_(std::move(on_gesture)) {
    connect<&Gestures::on_message>(content_.get(), "script-message-received::tidewellGesture", this);
    webkit_user_content_manager_register_script_message_handler_in_world(content_.get(), kHandler, kRelayWorld);
    const auto script = gesture_script("webkit.messageHandlers.tidewellGesture.postMessage('');");
    WebKitUserScript* user_script = webkit_user_script_new_for_world(script.c_str(),
                                                                     WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                                     kRelayWorld,
                                                                     nullptr,
                                                                     nullptr);
    // The manager keeps its own reference, so ours is dropped right after.
    webkit_user_content_manager_add_script(content_.get(), user_script);
    webkit_user_script_unref(user_script);
}

Gestures::~Gestures() {
    g_signal_handlers_disconnect_by_data(content_.get(), this);
}

// The message is an empty string: its arrival is all that counts.
void Gestures::on_message(JSCValue* /*message*/) {
    on_gesture_();
}

}  // namespace tw::shell::gtk

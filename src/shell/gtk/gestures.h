#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "shell/gtk/handles.h"

namespace tw::shell::gtk {

/// Tells of each click and key of the user's in the view, in the top document or any frame, which alone let something
/// leave the window (see `shell/leaving.h`). A script in the relay's isolated world reports the events that WebKit made
/// from input, which a page can neither make nor see the report of.
class Gestures {
public:
    /// Injects the script into every document that `view` loads from now on.
    Gestures(WebKitWebView* view, std::function<void()> on_gesture);
    ~Gestures();
    Gestures(const Gestures&) = delete;
    Gestures& operator=(const Gestures&) = delete;

private:
    void on_message(JSCValue* message);

    Owned<WebKitUserContentManager> content_;
    std::function<void()> on_gesture_;
};

}  // namespace tw::shell::gtk

// The window's frame, where it opens and its least size, and the colour scheme of its pages.

#include "platform/system.h"
#include "shell/chromium/browser_window.h"
#include "shell/chromium/window_frame.h"

namespace tw::shell::chromium {

using json::Value;

// Looks the window up itself instead of using `with_window`, which gives up on a minimized window,
// the very one to be restored here. A maximized window is set back to normal too.
void BrowserWindow::present() {
    loop_.post([this] {
        const auto restore = [this](const Answer& window) {
            if (!window) return;
            const Value bounds{{"windowState", "normal"}};
            connection_->send("Browser.setWindowBounds",
                              {{"windowId", window->value("windowId", 0)}, {"bounds", bounds}});
            connection_->send("Target.activateTarget", {{"targetId", target_}});
        };
        connection_->send("Browser.getWindowForTarget", {{"targetId", target_}}, {}, on_this_thread(restore));
    });
}

void BrowserWindow::watch_color_scheme() {
    scheme_watch_ = platform::ColorSchemeWatch::start([this, sender = loop_.sender()](bool dark) {
        // Stored at once, before the task is posted, so that a change arriving while there is no
        // session yet is not lost: `follow_color_scheme_again` applies it later.
        prefers_dark_ = dark ? 1 : 0;
        sender.post([this, dark] {
            if (!session_.empty()) follow_color_scheme(dark);
        });
    });
}

void BrowserWindow::size_contents(const Answer& window) {
    if (!window) return;
    connection_->send(
        "Browser.setContentsSize",
        {{"windowId", window->value("windowId", 0)}, {"width", options_.width}, {"height", options_.height}});
}

void BrowserWindow::centre() {
    const auto place = [this](platform::ScreenArea area) {
        with_window([this, area](std::int64_t id, const Value& bounds) {
            connection_->send("Browser.setWindowBounds", {{"windowId", id}, {"bounds", centred(area, bounds)}});
        });
    };
    // The platform's work area is preferred because it is known at once; otherwise the page is
    // asked for its screen, and the window moves when the answer comes.
    if (const auto area = platform::work_area()) return place(*area);
    page("Runtime.evaluate",
         {{"expression", kScreenAreaExpression}, {"returnByValue", true}},
         on_this_thread([place](const Answer& answer) {
             const auto* shown = answer ? json::find(*answer, {"result", "value"}) : nullptr;
             // A failed answer or an unusable list leaves the window where it is.
             if (const auto area = shown != nullptr ? screen_area(*shown) : std::nullopt) place(*area);
         }));
}

// Looks up the window's id and bounds, then runs `then` on the loop. When the lookup fails, `then`
// is not run at all.
void BrowserWindow::with_window(std::function<void(std::int64_t id, const Value& bounds)> then) {
    connection_->send("Browser.getWindowForTarget",
                      {{"targetId", target_}},
                      {},
                      on_this_thread([then = std::move(then)](const Answer& window) {
                          if (!window) return;
                          const auto bounds = window->value("bounds", Value::object());
                          // The size and place of a maximized, minimized or fullscreen window are
                          // not to be changed. A missing state counts as normal.
                          if (bounds.value("windowState", "normal") != "normal") return;
                          then(window->value("windowId", std::int64_t{0}), bounds);
                      }));
}

void BrowserWindow::hold_least_size(std::string_view frame) {
    // `frame` is copied, since the message it views is gone by the time the answer arrives. Once
    // the window is large enough `holding_least_size` gives none, which ends the chain of resizes.
    with_window([this, frame = std::string(frame)](std::int64_t id, const Value& bounds) {
        if (auto held = holding_least_size(bounds, frame, options_.min_width, options_.min_height)) {
            connection_->send("Browser.setWindowBounds", {{"windowId", id}, {"bounds", std::move(*held)}});
        }
    });
}

void BrowserWindow::follow_color_scheme(bool dark) {
    const Value feature{{"name", "prefers-color-scheme"}, {"value", dark ? "dark" : "light"}};
    page("Emulation.setEmulatedMedia", {{"features", Value::array({feature})}});
}

void BrowserWindow::follow_color_scheme_again() {
    // A negative value means that no preference has been reported, and the browser then keeps its
    // own.
    if (const auto dark = prefers_dark_.load(); dark >= 0) follow_color_scheme(dark == 1);
}

}  // namespace tw::shell::chromium
